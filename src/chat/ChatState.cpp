// What playback needs of the chat: saving the pages, the notes list and the two switches and putting them back
// (instant seeking), and the texts a search of a recording finds: public lines (130 and the history, 162) and
// notes to everybody.

#include "chat/ChatHistory.h"
#include "chat/ChatSession.h"
#include "protocol/MessageCatalogue.h"

#include <QPointer>

namespace chat {

using protocol::code;
using protocol::Msg;
using protocol::SearchText;

namespace {

// One snapshot for instant seeking. It is kept behind a shared_ptr to const, so copying the
// std::any copies only the pointer and not the lines or notes.
struct TSavedChat {
    TChatLines lines;
    std::vector<NoteItem> notes;
    int permission = 0;
    int notesSwitch = 0;
};

// Search texts are the record's UTF-16 text with leading and trailing white space cut.
QString lineText(const wire::TextRecord& record) {
    return QString::fromStdU16String(record.utf16()).trimmed();
}

} // namespace

std::any TChat::saveState() const {
    return std::make_shared<const TSavedChat>(
        TSavedChat{m_pages.keptLines(), m_notes.items(), m_permission, m_notesSwitch});
}

// any_cast on a pointer gives nullptr when the any holds another type. That includes the empty any
// a vanished chat saves, and the restore then changes nothing.
void TChat::restoreState(const std::any& saved) {
    const auto* state = std::any_cast<std::shared_ptr<const TSavedChat>>(&saved);
    if (!state || !*state)
        return;
    const TSavedChat& s = **state;
    m_pages.restoreLines(s.lines);
    m_notes.setItems(s.notes);
    // The switches are posted only when they differ, so restoring an equal state sends no window
    // message.
    if (m_permission != s.permission) {
        m_permission = s.permission;
        m_host.postChatPermission(m_permission);
    }
    if (m_notesSwitch != s.notesSwitch) {
        m_notesSwitch = s.notesSwitch;
        m_host.postNotesSwitch(m_notesSwitch);
    }
}

void TChatSession::registerPlaybackSupport() {
    if (m_tdm.playback())
        m_chat.pages().setKeepLines(true);
    // The hub keeps these lambdas; the QPointer makes them save an empty any or do nothing once
    // the chat is destroyed.
    QPointer<TChat> chat(&m_chat);
    m_tdm.addStateKeeper({[chat] { return chat ? chat->saveState() : std::any(); },
                          [chat](const std::any& saved) {
                              if (chat)
                                  chat->restoreState(saved);
                          }});
    // Only public lines and notes become search texts; any other record kind adds nothing.
    m_tdm.addSearchTextReader(code(Msg::msgText), [](const wire::MessageHeader&, auto payload, auto& out) {
        wire::ByteReader r(payload);
        const auto record = wire::TextRecord::read(r);
        if (record.kind == wire::TextRecord::Public)
            out.push_back({SearchText::Kind::ChatLine, lineText(record)});
        else if (record.kind == wire::TextRecord::Note)
            out.push_back({SearchText::Kind::Note, lineText(record)});
    });
    m_tdm.addSearchTextReader(code(Msg::msgChatHistory), [](const wire::MessageHeader&, auto payload, auto& out) {
        // History entries without a text record are skipped.
        for (const ChatHistoryEntry& entry : readChatHistory(payload))
            if (entry.record)
                out.push_back({SearchText::Kind::ChatLine, lineText(*entry.record)});
    });
}

} // namespace chat
