/*
 * TChat turns received chat, history, typing, permission and note messages into page lines, note
 * entries and popups, and turns what the composer sends into wire text records. Received lines
 * pass through markShown, which deduplicates public lines between live traffic and history replay,
 * and then through placeLine, which chooses the page, the colour and whether a popup appears. The
 * page-selection methods set m_kind and m_addressee, and these decide whether sendChatText sends a
 * line in public or privately and to whom. Moderator commands check the host before anything is
 * sent. The clock can be replaced so that note and page times can be controlled.
 */
#include "chat/Chat.h"

#include "chat/ChatHistory.h"
#include "chat/RtfWriter.h"

#include "protocol/MessageCatalogue.h"
#include "wire/Text.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextDocument>

namespace chat {
namespace {

using protocol::Msg;

const QRegularExpression& lineBreaks() {
    // CRLF is listed first, so a Windows line break counts as one break, not two.
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return re;
}

// Only these two commands carry UTF-16 text. Every other text command is read as cp1252 and
// converted to UTF-8.
bool isWideText(std::uint16_t command) {
    return command == protocol::code(Msg::msgText) || command == protocol::code(Msg::msgPrivateText);
}

// Reads the leading 32-bit value of the payload, as used by typing, permission and notes-switch
// messages.
std::int32_t readI32(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.i32();
}

wire::Bytes recordBytes(const wire::TextRecord& record) {
    // The writer is sized to exactly the record's wire size.
    wire::ByteWriter w(record.wireSize());
    record.write(w);
    return w.take();
}

} // namespace

std::optional<ChatPermissionView> presentChatPermission(int mode, bool moderator) {
    const QString header = QCoreApplication::translate("Messages", "Public Messages");
    // Modes 0 to 3 each map to a fixed view. Only mode 3 depends on the moderator flag and uses
    // the "Disabled for users" header. Any other mode gives nullopt.
    switch (mode) {
    case 0:
        return ChatPermissionView{true, true, 0, header, false};
    case 1:
        return ChatPermissionView{true, false, 1, header, false};
    case 2:
        return ChatPermissionView{true, true, -1, header, false};
    case 3:
        return ChatPermissionView{
            moderator, false, 3, QCoreApplication::translate("Messages", "Public Messages - Disabled for users"), true};
    default:
        return std::nullopt;
    }
}

QString proposedChatFileName(const QDateTime& now) {
    // The time passes through fileStamp. Notes get the same kind of name with ".txt".
    return QStringLiteral("Aulora Text Messages ") + fileStamp(now) + QStringLiteral(".rtf");
}

QString proposedNotesFileName(const QDateTime& now) {
    return QStringLiteral("Aulora Session Notes ") + fileStamp(now) + QStringLiteral(".txt");
}

TChat::TChat(ChatHost& host, protocol::Settings& settings, QObject* parent)
    : QObject(parent), m_host(host), m_settings(settings), m_clock([] { return QDateTime::currentDateTime(); }) {
    m_pages.setFontSize(settings.ChatFontSize);
    m_pages.setShowTiming(settings.ShowChatTiming);
}

void TChat::setClock(Clock clock) {
    m_clock = std::move(clock);
    m_pages.setClock([this] { return m_clock().time(); });
}

// ---- received messages ----

void TChat::handleText(const wire::MessageHeader& header, std::span<const std::uint8_t> payload) {
    // The beep comes before parsing, so outside playback even a record with no text beeps.
    if (!m_host.inPlayback() && m_settings.BeepOnNewMessage)
        m_host.beep(400, 10);
    wire::ByteReader r(payload);
    const wire::TextRecord record = wire::TextRecord::read(r);
    // A record with no text bytes stops here, before activity, notes or pages are touched.
    if (record.textBytes == 0)
        return;
    const QString text = (isWideText(header.command) ? QString::fromStdU16String(record.utf16())
                                                     : QString::fromStdString(wire::cp1252ToUtf8(record.ansi())))
                             .trimmed();
    // The author is the id the server put in the header, never the id the sender wrote into its record.
    const std::int32_t author = header.userId;
    // Lines from the bot's own id, and any line during playback, do not count as activity.
    if (author != m_host.ownId() && !m_host.inPlayback())
        m_host.noticeActivity();
    const QString label = authorLabel(m_host.participant(author));
    if (record.kind == wire::TextRecord::Note) {
        const QTime now = m_clock().time();
        // A note pops up only when m_notes accepts it, note popups are not switched off, and no
        // playback runs. Notes never reach the chat pages.
        if (m_notes.receive(author, m_host.ownId(), record, label, text, now) && !m_settings.NoPopUpsOnPostIt &&
            !m_host.inPlayback())
            m_host.showNotePopup(label, text, now);
        return;
    }
    // Only public lines are keyed, by sender, send time and text, so that replayed history can
    // skip them.
    if (record.kind == wire::TextRecord::Public)
        markShown(header, text);
    placeLine(author, record, label, text, true);
}

bool TChat::markShown(const wire::MessageHeader& header, const QString& text) {
    // Returns true the first time a key is seen and false for a duplicate.
    return m_shownLines.emplace(header.userId, header.sentAt, text).second;
}

void TChat::handleHistory(std::span<const std::uint8_t> payload) {
    for (const ChatHistoryEntry& entry : readChatHistory(payload)) {
        // History text is always read as UTF-16. Entries without a record, or with no text bytes,
        // are skipped.
        if (!entry.record || entry.record->textBytes == 0)
            continue;
        const QString text = QString::fromStdU16String(entry.record->utf16()).trimmed();
        // A public entry already shown live is skipped. Private entries are never deduplicated.
        if (entry.record->kind == wire::TextRecord::Public && !markShown(entry.header, text))
            continue;
        placeLine(entry.header.userId, *entry.record, entry.name, text, false);
    }
    // The progress is hidden once the whole list has been handled, even when it is empty.
    m_host.hideProgress();
}

void TChat::placeLine(std::int32_t author, const wire::TextRecord& record, const QString& label, const QString& text,
                      bool live) {
    const std::int32_t own = m_host.ownId();
    if (record.kind == wire::TextRecord::Public) {
        m_pages.addChatLine(kPublicPage, label, false, live, author == own ? kColorOwnLine : kColorOtherLine, text);
        m_host.postShowChatPage(kPublicKind, author);
        // A popup appears only for another participant's live line while the chat is neither
        // visible nor in a separate window. History lines never pop up.
        if (live && author != own && !m_host.chatVisible() && !m_host.chatInSeparateWindow())
            m_host.showChatPopup(text, label);
    } else if (record.kind == wire::TextRecord::Private) {
        if (author == own) {
            // The server's echo of an own private line goes to the addressee's page.
            m_pages.addChatLine(record.toId, label, false, live, kColorOwnLine, text);
            m_host.postShowChatPage(kPrivateKind, record.toId);
            return;
        }
        // Another participant's private line goes to that participant's page.
        m_pages.addChatLine(author, label, false, live, kColorOtherLine, text);
        m_host.postShowChatPage(kPrivateKind, author);
        // A private popup depends only on the chat being hidden, not on it being in a separate
        // window.
        if (live && !m_host.chatVisible())
            m_host.showChatPopup(text, label);
    }
}

void TChat::handleTyping(const wire::MessageHeader& header, std::span<const std::uint8_t> payload) {
    m_host.setTyping(header.userId, readI32(payload));
}

void TChat::handleClear() {
    m_pages.clearChatLocal();
    // The duplicate keys are forgotten along with the page, so a later history replay can show
    // those lines again.
    m_shownLines.clear();
}

void TChat::handleChatPermission(std::span<const std::uint8_t> payload) {
    m_permission = readI32(payload);
    m_host.postChatPermission(m_permission);
}

void TChat::handleNotesClear() {
    m_notes.clear();
}

void TChat::handleNotesSwitch(std::span<const std::uint8_t> payload) {
    m_notesSwitch = readI32(payload);
    m_host.postNotesSwitch(m_notesSwitch);
}

// ---- composer ----

bool TChat::sendChatText(const QString& text) {
    // Empty text sends nothing but a "not typing" state, and only if typing was reported.
    if (text.isEmpty()) {
        if (m_typing) {
            m_typing = false;
            sendTyping(0);
        }
        return false;
    }
    // When disconnected, nothing is sent and the typing state stays unchanged.
    if (!m_host.connected())
        return false;
    QString line = text;
    // Breaks are made uniform before sending; for example, "a\nb" becomes "a\r\nb".
    line.replace(lineBreaks(), QStringLiteral("\r\n"));
    const auto record = wire::makeTextRecord(m_host.ownId(), m_addressee, m_host.ownRoom(), {line.toStdU16String()},
                                             static_cast<std::uint16_t>(m_kind));
    // The kind chosen when a page was selected picks the command, and m_addressee is written into
    // the record. Sending does not reset the typing flag.
    m_host.send(protocol::code(m_kind != kPublicKind ? Msg::msgPrivateText : Msg::msgText), recordBytes(record));
    return true;
}

void TChat::editorTextChanged(bool nonEmpty) {
    // Only a change is sent: many calls with true send a single 1.
    if (nonEmpty == m_typing)
        return;
    m_typing = nonEmpty;
    sendTyping(nonEmpty ? 1 : 0);
}

void TChat::sendTyping(int state) {
    sendI32(protocol::code(Msg::msgTyping), state);
}

void TChat::sendI32(std::uint16_t code, std::int32_t value) {
    wire::ByteWriter w(4);
    w.i32(value);
    m_host.send(code, w.buffer());
}

// ---- pages ----

std::optional<PageSelection> TChat::showChatPage(int kind, std::int32_t id) {
    if (kind == kPrivateKind)
        return showPrivate(id);
    if (kind != kPublicKind)
        return std::nullopt;
    const bool exists = m_pages.findPage(kPublicPage) != nullptr;
    // The composer follows a public line only while the public page is the one on screen, so a line typed on a
    // private page never goes out in public.
    if (!exists || m_visible == kPublicPage) {
        m_kind = kPublicKind;
        m_addressee = id;
    }
    if (exists)
        return PageSelection{kPublicPage, false, {}};
    // The page is created only here, and it becomes the visible one.
    m_pages.page(kPublicPage);
    m_visible = kPublicPage;
    return PageSelection{kPublicPage, true, QCoreApplication::translate("Messages", "Public Messages")};
}

PageSelection TChat::selectPublic() {
    m_kind = kPublicKind;
    m_addressee = 0;
    m_pages.page(kPublicPage);
    m_visible = kPublicPage;
    return PageSelection{kPublicPage, true, QCoreApplication::translate("Messages", "Public Messages")};
}

std::optional<PageSelection> TChat::selectPrivate(std::int32_t id) {
    return showPrivate(id);
}

std::optional<PageSelection> TChat::showPrivate(std::int32_t id) {
    // User id 0 and the bot's own id are refused, and no state changes.
    if (id == 0 || id == m_host.ownId())
        return std::nullopt;
    m_kind = kPrivateKind;
    m_addressee = id;
    m_pages.page(id);
    m_visible = id;
    return PageSelection{id, true, correspondentName(m_host.participant(id))};
}

// ---- commands ----

void TChat::requestChatHistory() {
    // The request carries MaxChatSize as its value.
    sendI32(protocol::code(Msg::msgChatHistory), m_settings.MaxChatSize);
}

void TChat::requestChatPermission() {
    m_host.send(protocol::code(Msg::msgChatPermQuery), {});
}

void TChat::setChatPermission(int mode) {
    // A non-moderator's request sends nothing, as do the other moderator-only commands.
    if (m_host.isModerator())
        sendI32(protocol::code(Msg::msgChatPermSet), mode);
}

void TChat::clearCommand(const AskFn& ask) {
    if (m_host.isModerator()) {
        const protocol::Button a =
            ask(protocol::BoxKind::Confirmation,
                QCoreApplication::translate("Messages",
                                            "You are about to clear the text messages?\r\nClick Yes to clear only your "
                                            "local log.\r\nClick All to clear the messages for all users"),
                protocol::Yes | protocol::All | protocol::Cancel);
        // Yes clears only the local log, All asks the server to clear it for everybody, and Cancel
        // does nothing.
        if (a == protocol::Yes)
            m_pages.clearChatLocal();
        else if (a == protocol::All)
            m_host.send(protocol::code(Msg::msgChatClear), {});
        return;
    }
    // A participant can only clear the local log.
    if (ask(protocol::BoxKind::Confirmation,
            QCoreApplication::translate("Messages", "Do you want to clear all text messages?"),
            protocol::Yes | protocol::No) == protocol::Yes)
        m_pages.clearChatLocal();
}

bool TChat::saveChat(const QString& path) const {
    // The page lock is held for the whole save. A missing public page writes an empty document.
    QMutexLocker lock(&m_pages.chatLock());
    if (const QTextDocument* doc = m_pages.findPage(kPublicPage))
        return saveDocumentAsRtf(*doc, path);
    return saveDocumentAsRtf(QTextDocument(), path);
}

void TChat::setFontSize(int points) {
    // The value is changed in memory, stored, and then applied to the pages, in that order.
    m_settings.ChatFontSize = points;
    m_host.storeSetting(QStringLiteral("ChatFontSize"), points);
    m_pages.setFontSize(points);
}

void TChat::toggleShowTiming() {
    m_settings.ShowChatTiming = !m_settings.ShowChatTiming;
    m_host.storeSetting(QStringLiteral("ShowChatTiming"), m_settings.ShowChatTiming);
    m_pages.setShowTiming(m_settings.ShowChatTiming);
}

// ---- session notes ----

bool TChat::sendNote(std::int32_t toId, const QString& text) {
    // Text that is only whitespace, or a closed connection, sends nothing. Each line becomes its
    // own UTF-16 element, and notes travel as msgText.
    if (text.trimmed().isEmpty() || !m_host.connected())
        return false;
    std::vector<std::u16string> lines;
    for (const QString& line : text.split(lineBreaks()))
        lines.push_back(line.toStdU16String());
    const auto record = wire::makeTextRecord(m_host.ownId(), toId, m_host.ownRoom(), lines, wire::TextRecord::Note);
    m_host.send(protocol::code(Msg::msgText), recordBytes(record));
    return true;
}

QString TChat::noteAddresseeText(std::int32_t toId) const {
    // Id 0 addresses everybody in the room.
    return toId == 0 ? QCoreApplication::translate("Messages", "All Attendees in the room")
                     : correspondentName(m_host.participant(toId));
}

void TChat::clearNotesForAll() {
    if (m_host.isModerator())
        m_host.send(protocol::code(Msg::msgClearNotes), {});
}

void TChat::setNotesDisabled(bool disabled) {
    if (m_host.isModerator())
        sendI32(protocol::code(Msg::msgNotesSwitchSet), disabled ? 1 : 0);
}

void TChat::toggleNotes() {
    // A switch value of 0 sends "disabled", and any other value sends "enabled". m_notesSwitch
    // itself only changes when the server's switch message arrives.
    setNotesDisabled(m_notesSwitch == 0);
}

void TChat::requestNotesSwitch() {
    m_host.send(protocol::code(Msg::msgNotesSwitchQuery), {});
}

void TChat::displayNote(int row) {
    // Rows outside the list are ignored.
    if (row < 0 || row >= m_notes.count())
        return;
    const NoteItem& item = m_notes.item(row);
    m_host.showNotePopup(item.label, item.text, item.arrived);
}

void TChat::deleteNoteCommand(int row, const AskFn& ask) {
    if (row < 0 || row >= m_notes.count())
        return;
    // The row is removed only after a Yes.
    if (ask(protocol::BoxKind::Confirmation,
            QCoreApplication::translate("Messages", "Are you sure you want to remove this item from the list?"),
            protocol::Yes | protocol::No) == protocol::Yes)
        m_notes.remove(row);
}

void TChat::clearNotesCommand(const AskFn& ask) {
    if (m_host.isModerator()) {
        // A moderator's Yes asks the server to clear the notes for everybody. A participant's Yes
        // clears only the local list.
        if (ask(protocol::BoxKind::Confirmation,
                QCoreApplication::translate("Messages", "Are you sure you want to clear all the items?"),
                protocol::Yes | protocol::No) == protocol::Yes)
            clearNotesForAll();
        return;
    }
    if (ask(protocol::BoxKind::Confirmation,
            QCoreApplication::translate("Messages", "Are you sure you want to clear your local list?"),
            protocol::Yes | protocol::No) == protocol::Yes)
        m_notes.clear();
}

} // namespace chat
