/*
 * Builds the strings chat shows for participants: author labels and send-to items add a translated
 * " (Moderator)" for roles at or above kModeratorRole, while private-page headers use the bare
 * display name.
 */
#include "chat/ChatHost.h"

#include <QCoreApplication>

namespace chat {
namespace {

QString withModeratorMark(const Participant& p) {
    return p.role >= kModeratorRole ? p.displayName + QCoreApplication::translate("Messages", " (Moderator)")
                                    : p.displayName;
}

} // namespace

QString authorLabel(const std::optional<Participant>& author) {
    return author ? withModeratorMark(*author) : QCoreApplication::translate("Messages", "Unknown");
}

QString correspondentName(const std::optional<Participant>& who) {
    return who ? who->displayName : QCoreApplication::translate("Messages", "Unknown User");
}

// Keeps the list order and drops only entries whose id equals ownId; an empty list gives an empty
// menu.
std::vector<SendToEntry> sendToEntries(const std::vector<Participant>& everybody, std::int32_t ownId) {
    std::vector<SendToEntry> out;
    for (const Participant& p : everybody)
        if (p.id != ownId)
            out.push_back({p.id, withModeratorMark(p)});
    return out;
}

} // namespace chat
