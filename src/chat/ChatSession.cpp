/*
 * Connects the chat core to the session hub. The constructor registers one handler per chat
 * message code in the hub's dispatcher and points the hub's system-line hook at the public page.
 * Text, history, typing, permission and notes-switch handlers hand the bytes after the wire header
 * to a TChat handler; the two clear codes pass nothing. The ChatHost methods the chat calls back
 * through go to the hub, its hooks or its posted window messages, or to the callbacks the windows
 * set. An unset hook or callback makes the call do nothing or give an empty answer.
 */
#include "chat/ChatSession.h"

#include "protocol/MessageCatalogue.h"

namespace chat {

using protocol::code;
using protocol::Msg;

namespace {

// Copies id, display name and role from the hub's participant record into the chat's own
// Participant.
Participant fromInfo(const protocol::ParticipantInfo& p) {
    return {p.id, p.displayName, p.role};
}

// The payload is the frame minus the fixed-size header, so the frame must be present and hold at
// least MessageHeader::kSize bytes.
std::span<const std::uint8_t> payloadOf(const protocol::Message& m) {
    return std::span<const std::uint8_t>(*m.frame).subspan(wire::MessageHeader::kSize);
}

} // namespace

// m_chat is built with this session as its host before the handlers exist, so no chat code arrives
// at a half-built chat. The hook lambda captures this, so the hub must not call it after the
// session is gone.
TChatSession::TChatSession(protocol::TDM& tdm) : m_tdm(tdm), m_chat(*this, tdm.settings()) {
    registerHandlers();
    registerPlaybackSupport();
    tdm.hooks().addSystemChatLine = [this](const QString& label, const QString& text, std::uint32_t colour) {
        // System line with withTime set: the time text still appears only when the pages show
        // timing.
        m_chat.pages().addChatLine(kPublicPage, label, true, true, colour, text);
    };
}

// Several codes share one handler: four text codes, the permission query and set, and the
// notes-switch set and query.
void TChatSession::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    for (Msg m : {Msg::msgText, Msg::msgPrivateText, Msg::msgLegacyText4, Msg::msgLegacyText5})
        d.registerHandler(code(m),
                          [this](const protocol::Message& msg) { m_chat.handleText(msg.header, payloadOf(msg)); });
    d.registerHandler(code(Msg::msgChatHistory),
                      [this](const protocol::Message& m) { m_chat.handleHistory(payloadOf(m)); });
    d.registerHandler(code(Msg::msgTyping),
                      [this](const protocol::Message& m) { m_chat.handleTyping(m.header, payloadOf(m)); });
    // The clear codes carry nothing the chat reads, so the message is ignored.
    d.registerHandler(code(Msg::msgChatClear), [this](const protocol::Message&) { m_chat.handleClear(); });
    for (Msg m : {Msg::msgChatPermQuery, Msg::msgChatPermSet})
        d.registerHandler(code(m),
                          [this](const protocol::Message& msg) { m_chat.handleChatPermission(payloadOf(msg)); });
    d.registerHandler(code(Msg::msgClearNotes), [this](const protocol::Message&) { m_chat.handleNotesClear(); });
    for (Msg m : {Msg::msgNotesSwitchSet, Msg::msgNotesSwitchQuery})
        d.registerHandler(code(m), [this](const protocol::Message& msg) { m_chat.handleNotesSwitch(payloadOf(msg)); });
}

// Both an unset hook and an id the hook does not know give nullopt.
std::optional<Participant> TChatSession::participant(std::int32_t id) const {
    if (!m_tdm.hooks().participant)
        return std::nullopt;
    if (auto p = m_tdm.hooks().participant(id))
        return fromInfo(*p);
    return std::nullopt;
}

// Gives an empty list when the hook is unset.
std::vector<Participant> TChatSession::participants() const {
    std::vector<Participant> out;
    if (m_tdm.hooks().participants)
        for (const auto& p : m_tdm.hooks().participants())
            out.push_back(fromInfo(p));
    return out;
}

void TChatSession::setTyping(std::int32_t userId, int state) {
    if (m_tdm.hooks().setTyping)
        m_tdm.hooks().setTyping(userId, state);
}

void TChatSession::postShowChatPage(int kind, std::int32_t userId) {
    m_tdm.post(protocol::WM::ShowChatPage, kind, userId);
}

void TChatSession::postChatPermission(int mode) {
    m_tdm.post(protocol::WM::ChatPermission, mode);
}

void TChatSession::postNotesSwitch(int flag) {
    m_tdm.post(protocol::WM::NotesSwitch, flag);
}

void TChatSession::showChatPopup(const QString& text, const QString& label) {
    if (chatPopup)
        chatPopup(text, label);
}

void TChatSession::showNotePopup(const QString& label, const QString& text, const QTime& time) {
    if (notePopup)
        notePopup(label, text, time);
}

void TChatSession::beep(int frequencyHz, int durationMs) {
    if (m_tdm.hooks().beep)
        m_tdm.hooks().beep(frequencyHz, durationMs);
}

// Writes through the hub's store right away, rather than leaving the value for a later save.
void TChatSession::storeSetting(const QString& name, const QVariant& value) {
    protocol::writeSettingNow(m_tdm.store(), name, value);
}

} // namespace chat
