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
    };

    std::vector<Box> boxes;
    QStringList progress;
    QStringList openedUrls;
    int settingsShown = 0;
    int loginFormsShown = 0;
    std::vector<protocol::RoomListContent> roomLists;

    /// Answers for message boxes, in order; when empty the default button answers.
    std::deque<protocol::Button> answers;
    /// Answers for the login form (nullopt = Cancel); when empty the form is cancelled.
    std::deque<std::optional<protocol::LoginFormResult>> loginAnswers;
    /// Rooms chosen in the room list; when empty, none.
    std::deque<int> roomChoices;

    protocol::Button messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons) override;
    void showProgress(const QString& text) override {
        progress << text;
        m_progressVisible = true;
    }
    void hideProgress() override { m_progressVisible = false; }
    void openUrl(const QString& url) override { openedUrls << url; }
    void showConnectionSettings(bool) override { ++settingsShown; }
    std::optional<protocol::LoginFormResult> runLoginForm(const protocol::LoginFormResult& initial, bool remember,
                                                          const std::function<void(bool)>& rememberChanged,
                                                          const QString& helpUrl) override;
    int runRoomList(const protocol::RoomListContent& content) override;

    bool progressVisible() const { return m_progressVisible; }
    /// Texts of all boxes shown so far.
    QStringList boxTexts() const;

private:
    bool m_progressVisible = false;
};

} // namespace testing_support
