#pragma once
// The user prompt of a client without a user: every question is written to the log and answered the way a
// user who wants to stay in the session would; the sign-in windows are cancelled, since a bot only ever
// starts from a join link.

#include "protocol/UserPrompt.h"

#include <QTextStream>

namespace bot {

class TBotPrompt : public protocol::UserPrompt {
public:
    explicit TBotPrompt(QTextStream& log) : m_log(log) {}

    protocol::Button messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons) override;
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void openUrl(const QString& url) override;
    void showConnectionSettings(bool lockedToPage) override;
    std::optional<protocol::LoginFormResult> runLoginForm(const protocol::LoginFormResult& initial, bool remember,
                                                          const std::function<void(bool)>& rememberChanged,
                                                          const QString& helpUrl,
                                                          const std::function<QString(const QString&)>&) override;
    std::optional<protocol::RecommendedSettings> runConnectionCheck(const protocol::CheckTarget& target) override;
    int runRoomList(const protocol::RoomListContent& content) override;

    /// Called each time the progress window would close: the last step of signing in and of room entry.
    std::function<void()> onProgressHidden;

private:
    QTextStream& m_log;
};

/// The button a bot presses: OK, else Yes, else Retry, else the first one offered.
protocol::Button botAnswer(unsigned buttons);

} // namespace bot
