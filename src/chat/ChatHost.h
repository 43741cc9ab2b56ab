#pragma once
// What the chat core needs from the rest of the program: the main connection, the session, the main window's
// event queue and the message box. TDM and the main window implement ChatHost; tests use a recording fake.

#include "protocol/UserPrompt.h"
#include "wire/Bytes.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace chat {

/// Role values from this one up carry moderator rights.
inline constexpr int kModeratorRole = 1000;

/// A participant as chat needs it.
struct Participant {
    std::int32_t id = 0;
    QString displayName;
    int role = 0;
};

/// Shows one of the program's message boxes (kind, text, buttons) and returns the button pressed.
using AskFn = std::function<protocol::Button(protocol::BoxKind kind, const QString& text, unsigned buttons)>;

/// Main-thread services the chat core calls. Every method is called on the main thread.
class ChatHost {
public:
    virtual ~ChatHost() = default;

    /// True while the main connection is up.
    virtual bool connected() const = 0;
    /// Sends one message on the main connection (framed with the own id and room); does nothing while down.
    virtual void send(std::uint16_t code, const wire::Bytes& payload) = 0;

    virtual std::int32_t ownId() const = 0;
    virtual std::int16_t ownRoom() const = 0;
    /// The own account's role carries moderator rights (role value >= kModeratorRole).
    virtual bool isModerator() const = 0;
    virtual std::optional<Participant> participant(std::int32_t id) const = 0;
    /// Everybody in the participant list, the own user included.
    virtual std::vector<Participant> participants() const = 0;
    /// True while a recorded session plays back.
    virtual bool inPlayback() const = 0;
    /// Stores a participant's typing state (code 151).
    virtual void setTyping(std::int32_t userId, int state) = 0;

    /// Queues "show chat page" (window message 1030) to the main window.
    virtual void postShowChatPage(int kind, std::int32_t userId) = 0;
    /// Queues the chat permission mode (window message 1077).
    virtual void postChatPermission(int mode) = 0;
    /// Queues the session-notes switch (window message 1081).
    virtual void postNotesSwitch(int flag) = 0;
    /// The chat page of the navigator is active and the window is not in full-screen mode.
    virtual bool chatVisible() const = 0;
    virtual bool chatInSeparateWindow() const = 0;
    /// The chat pop-up; it checks DonPopUpChatMessages and playback itself.
    virtual void showChatPopup(const QString& text, const QString& label) = 0;
    /// The session-note pop-up; the caller has checked NoPopUpsOnPostIt.
    virtual void showNotePopup(const QString& label, const QString& text, const QTime& time) = 0;
    /// Hides the room-entry progress window once the history is in.
    virtual void hideProgress() = 0;
    virtual void beep(int frequencyHz, int durationMs) = 0;
    /// A live line or note from someone else arrived: the task bar may flash (the hub checks FlashOnActions).
    virtual void noticeActivity() {}
    /// Persists a setting the user changed (ShowChatTiming, ChatFontSize).
    virtual void storeSetting(const QString& name, const QVariant& value) = 0;
};

/// Label of a line or note author: the display name, + " (Moderator)" for moderator roles; "Unknown" when the
/// author is not in the participant list.
QString authorLabel(const std::optional<Participant>& author);
/// Header of a private page: the display name, or "Unknown User".
QString correspondentName(const std::optional<Participant>& who);

/// One item of the send-to menu after "Public Messages" and the separator.
struct SendToEntry {
    std::int32_t id = 0;
    QString text;
};
/// The send-to items: every participant but the own user, in list order, moderators marked.
std::vector<SendToEntry> sendToEntries(const std::vector<Participant>& everybody, std::int32_t ownId);

} // namespace chat
