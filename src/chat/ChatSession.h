#pragma once
// TChatSession: the chat subsystem of a session. Registers the chat codes in the hub's dispatch table, sends
// through the hub, and finds participants through the hub's hooks. The windows give it the few answers only
// they know (is the chat visible, the pop-ups). Main thread only.

#include "chat/Chat.h"
#include "protocol/TDM.h"

#include <functional>

namespace chat {

class TChatSession : public ChatHost, public protocol::Subsystem {
public:
    explicit TChatSession(protocol::TDM& tdm);

    TChat& chat() { return m_chat; }

    /// What only the windows know; unset answers are "not visible" and "no pop-up".
    std::function<bool()> isChatVisible;
    std::function<bool()> isChatInSeparateWindow;
    std::function<void(const QString& text, const QString& label)> chatPopup;
    std::function<void(const QString& label, const QString& text, const QTime& time)> notePopup;

    // ChatHost
    bool connected() const override { return m_tdm.connected(); }
    void send(std::uint16_t code, const wire::Bytes& payload) override { m_tdm.send(code, {payload}); }
    std::int32_t ownId() const override { return m_tdm.ownUserId(); }
    std::int16_t ownRoom() const override { return m_tdm.ownRoom(); }
    bool isModerator() const override { return m_tdm.ownUser().accountRole() >= kModeratorRole; }
    std::optional<Participant> participant(std::int32_t id) const override;
    std::vector<Participant> participants() const override;
    bool inPlayback() const override { return m_tdm.playback(); }
    void setTyping(std::int32_t userId, int state) override;
    void postShowChatPage(int kind, std::int32_t userId) override;
    void postChatPermission(int mode) override;
    void postNotesSwitch(int flag) override;
    bool chatVisible() const override { return isChatVisible && isChatVisible(); }
    bool chatInSeparateWindow() const override { return isChatInSeparateWindow && isChatInSeparateWindow(); }
    void showChatPopup(const QString& text, const QString& label) override;
    void showNotePopup(const QString& label, const QString& text, const QTime& time) override;
    void hideProgress() override { m_tdm.prompt().hideProgress(); }
    void beep(int frequencyHz, int durationMs) override;
    void noticeActivity() override { m_tdm.noticeActivity(); }
    void storeSetting(const QString& name, const QVariant& value) override;

private:
    void registerHandlers();
    /// The chat's saved states, and the texts a search finds in lines and notes (ChatState.cpp).
    void registerPlaybackSupport();

    protocol::TDM& m_tdm;
    TChat m_chat;
};

} // namespace chat
