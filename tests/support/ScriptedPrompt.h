#pragma once
// A UserPrompt for tests: records what the user would have seen and answers from a script.

#include "protocol/UserPrompt.h"

#include <deque>

namespace testing_support {

class ScriptedPrompt : public protocol::UserPrompt {
public:
    struct Box {
        QString text;
        protocol::BoxKind kind;
        unsigned buttons;
        QString caption; ///< empty: the application title
    };

    std::vector<Box> boxes;
    QStringList progress;
    QStringList openedUrls;
    int settingsShown = 0;
    int loginFormsShown = 0;
    /// What each login form showed when it opened.
    std::vector<protocol::LoginFormResult> loginInitials;
    std::vector<protocol::RoomListContent> roomLists;
    std::vector<protocol::CheckTarget> connectionChecks;

    /// Answers for message boxes, in order; when empty the default button answers.
    std::deque<protocol::Button> answers;
    /// Answers for the login form (nullopt = Cancel); when empty the form is cancelled.
    std::deque<std::optional<protocol::LoginFormResult>> loginAnswers;
    /// Rooms chosen in the room list; when empty, none.
    std::deque<int> roomChoices;
    /// What the connection check window answers, in order; when empty it is closed without applying.
    std::deque<std::optional<protocol::RecommendedSettings>> checkAnswers;
    /// When set, the connection check window runs the real check with these time-outs, and its Apply button is
    /// pressed whenever it offers one (checkAnswers are then not used).
    std::optional<protocol::CheckTimeouts> realChecks;
    /// The advice each real check ended with.
    std::vector<protocol::ConnectionAdvice> checkAdvice;
    /// Called as each real check ends, before its answer goes back.
    std::function<void(const protocol::ConnectionAdvice&)> checkFinished;
    /// Server texts the login form asks the connection check about before it answers, in order.
    std::deque<QString> loginChecks;
    /// What the login form's field showed after each of those checks.
    QStringList serverTextsAfterChecks;

    protocol::Button messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons) override;
    protocol::Button captionedBox(const QString& caption, const QString& text, protocol::BoxKind kind,
                                  unsigned buttons) override;
    void showProgress(const QString& text) override {
        progress << text;
        m_progressVisible = true;
    }
    void hideProgress() override { m_progressVisible = false; }
    void setProgressCancel(std::function<void()> cancel) override { m_progressCancel = std::move(cancel); }
    /// True while the progress window offers Cancel.
    bool progressCancellable() const { return static_cast<bool>(m_progressCancel); }
    /// Presses Cancel when it is offered; false when it is not.
    bool pressProgressCancel() {
        auto cancel = std::exchange(m_progressCancel, {});
        if (!cancel)
            return false;
        cancel();
        return true;
    }
    void openUrl(const QString& url) override { openedUrls << url; }
    void showConnectionSettings(bool) override { ++settingsShown; }
    std::optional<protocol::LoginFormResult>
    runLoginForm(const protocol::LoginFormResult& initial, bool remember,
                 const std::function<void(bool)>& rememberChanged, const QString& helpUrl,
                 const std::function<QString(const QString&)>& checkConnection) override;
    std::optional<protocol::RecommendedSettings> runConnectionCheck(const protocol::CheckTarget& target) override;
    int runRoomList(const protocol::RoomListContent& content) override;

    bool progressVisible() const { return m_progressVisible; }
    /// Texts of all boxes shown so far.
    QStringList boxTexts() const;

private:
    bool m_progressVisible = false;
    std::function<void()> m_progressCancel;
};

} // namespace testing_support
