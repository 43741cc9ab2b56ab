#pragma once
// TChat: the chat and session-notes core. Each message handler of the chat codes is one call into it, and every
// send goes out through ChatHost::send. Widget-free; the chat panel, the notes list and the pop-ups call it.
//
// Threads: main thread only (handlers run there, handed over by the reader).
//
// Handlers (payload = the frame after its 22-byte header; a short payload throws wire::WireError, which the
// dispatcher catches to drop the frame; a bad history entry only ends the history):
//   130, 131, 4, 5  handleText        151  handleTyping       162  handleHistory     163  handleClear
//   128, 129        handleChatPermission                     37   handleNotesClear
//   138, 139        handleNotesSwitch

#include "chat/ChatHost.h"
#include "chat/ChatPages.h"
#include "chat/SessionNotes.h"

#include "protocol/Settings.h"
#include "wire/MessageHeader.h"
#include "wire/TextRecord.h"

#include <QDateTime>
#include <QObject>

#include <any>
#include <optional>
#include <set>
#include <span>
#include <tuple>

namespace chat {

/// Composer kinds.
inline constexpr int kPublicKind = 0;
inline constexpr int kPrivateKind = 1;

/// Which page a selection concerns and how to show it.
struct PageSelection {
    std::int32_t key = kPublicPage; ///< the page to scroll to its end
    bool bringForward = false;      ///< make it the visible page, with the header below
    QString header;
};

/// How the chat looks in one permission mode.
struct ChatPermissionView {
    bool composerVisible = true;
    bool sendToVisible = true;
    int checkedMode = -1; ///< the mode whose "Chat Permissions" item is checked, or -1
    QString header;
    bool headerRed = false;
};
/// The look of a permission mode (0 both, 1 public only, 2 both without a check, 3 disabled for users);
/// nullopt for unknown modes, which change nothing.
std::optional<ChatPermissionView> presentChatPermission(int mode, bool moderator);

/// "Aulora Text Messages mmm-dd-yyyy hhnn.rtf" and "Aulora Session Notes mmm-dd-yyyy hhnn.txt" (the notes are
/// saved as plain text lines, the chat as RTF).
QString proposedChatFileName(const QDateTime& now);
QString proposedNotesFileName(const QDateTime& now);

class TChat : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    /// Reads and writes ShowChatTiming, ChatFontSize, BeepOnNewMessage, NoPopUpsOnPostIt and MaxChatSize.
    TChat(ChatHost& host, protocol::Settings& settings, QObject* parent = nullptr);

    TChatPages& pages() { return m_pages; }
    TSessionNotes& notes() { return m_notes; }
    /// The source of arrival and line times; the local time by default.
    void setClock(Clock clock);

    bool connected() const { return m_host.connected(); }
    bool isModerator() const { return m_host.isModerator(); }
    /// The participant items of the send-to menu.
    std::vector<SendToEntry> sendToMenu() const { return sendToEntries(m_host.participants(), m_host.ownId()); }

    // Received messages.
    /// 130 and 131 (UTF-16 text), 4 and 5 (8-bit text): a chat line of kind 0 or 1, or a session note (kind 5).
    /// The author is header.userId, the id the server relays with.
    void handleText(const wire::MessageHeader& header, std::span<const std::uint8_t> payload);
    /// 162: every history line, without time text or pop-ups; then the progress window is hidden.
    void handleHistory(std::span<const std::uint8_t> payload);
    /// 151: the sender's typing state.
    void handleTyping(const wire::MessageHeader& header, std::span<const std::uint8_t> payload);
    /// 163: empties every page.
    void handleClear();
    /// 128, 129: stores the mode and posts it (1077).
    void handleChatPermission(std::span<const std::uint8_t> payload);
    /// 37: empties the notes list.
    void handleNotesClear();
    /// 138, 139: stores the notes switch and posts it (1081).
    void handleNotesSwitch(std::span<const std::uint8_t> payload);

    // Composer.
    /// Sends the composer text to the current addressee (code 131 for private lines, else 130). Returns false
    /// when nothing went out (empty text, or no connection), so the editor keeps what was typed.
    bool sendChatText(const QString& text);
    /// The editor went from empty to non-empty (true) or back; sends code 151 on each change.
    void editorTextChanged(bool nonEmpty);
    void sendTyping(int state);
    int composerKind() const { return m_kind; }
    std::int32_t addressee() const { return m_addressee; }
    bool typing() const { return m_typing; }

    // Pages.
    /// Window message 1030: sets the composer to kind and id and returns the page to scroll and maybe show.
    /// Nothing for kinds other than 0 and 1, or a private page for nobody or oneself.
    std::optional<PageSelection> showChatPage(int kind, std::int32_t id);
    /// "Public Messages": public kind, addressee 0, public page brought forward.
    PageSelection selectPublic();
    /// A participant of the send-to menu: private kind to id and that page brought forward.
    std::optional<PageSelection> selectPrivate(std::int32_t id);
    /// The page shown last, if any.
    std::optional<std::int32_t> visiblePage() const { return m_visible; }

    // Commands.
    void requestChatHistory();
    void requestChatPermission();
    /// Code 129 with the mode; moderators only.
    void setChatPermission(int mode);
    int chatPermission() const { return m_permission; }
    /// The clear command: asks, then clears locally or (moderators choosing All) asks the server to clear.
    void clearCommand(const AskFn& ask);
    /// Writes the public page as RTF.
    bool saveChat(const QString& path) const;
    void setFontSize(int points);
    void toggleShowTiming();

    // Session notes.
    /// Sends a note (code 130, kind 5) to toId (0 = everybody). False when the text is blank or not connected.
    bool sendNote(std::int32_t toId, const QString& text);
    /// "Send To:" text of the note window.
    QString noteAddresseeText(std::int32_t toId) const;
    void clearNotesForAll();
    void setNotesDisabled(bool disabled);
    void toggleNotes();
    void requestNotesSwitch();
    int notesSwitch() const { return m_notesSwitch; }
    bool notesDisabled() const { return m_notesSwitch != 0; }
    /// "Display selected item": the pop-up again with the item's label, text and time.
    void displayNote(int row);
    /// "Delete selected item", after the question.
    void deleteNoteCommand(int row, const AskFn& ask);
    /// "Clear all notes in list": moderators clear every list (code 37), others their own.
    void clearNotesCommand(const AskFn& ask);

    // Playback (ChatState.cpp).
    /// The pages' lines, the notes list and the two switches as they stand; shares the lines with earlier saves.
    std::any saveState() const;
    void restoreState(const std::any& saved);

private:
    void placeLine(std::int32_t author, const wire::TextRecord& record, const QString& label, const QString& text,
                   bool live);
    /// Remembers a public line as shown; false when it already was. A line is its author, its sending time and its
    /// text: the history repeats the header each line was relayed with.
    bool markShown(const wire::MessageHeader& header, const QString& text);
    void sendI32(std::uint16_t code, std::int32_t value);
    std::optional<PageSelection> showPrivate(std::int32_t id);

    ChatHost& m_host;
    protocol::Settings& m_settings;
    TChatPages m_pages;
    TSessionNotes m_notes;
    Clock m_clock;
    int m_kind = kPublicKind;
    std::int32_t m_addressee = 0;
    bool m_typing = false;
    std::optional<std::int32_t> m_visible;
    int m_permission = 0;
    int m_notesSwitch = 0;
    /// The public lines on the page, so that a history sent again (after a reconnect) adds only what is missing.
    std::set<std::tuple<std::int32_t, double, QString>> m_shownLines;
};

} // namespace chat
