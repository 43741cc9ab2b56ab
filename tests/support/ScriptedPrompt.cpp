#include "support/ScriptedPrompt.h"

namespace testing_support {

protocol::Button ScriptedPrompt::messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons) {
    boxes.push_back({text, kind, buttons});
    if (!answers.empty()) {
        const auto b = answers.front();
        answers.pop_front();
        return b;
    }
    for (auto b : {protocol::OK, protocol::Yes, protocol::Retry})
        if (buttons & b)
            return b;
    return protocol::NoButton;
}

std::optional<protocol::LoginFormResult>
ScriptedPrompt::runLoginForm(const protocol::LoginFormResult&, bool, const std::function<void(bool)>&, const QString&) {
    ++loginFormsShown;
    std::optional<protocol::LoginFormResult> answer;
    if (!loginAnswers.empty()) {
        answer = std::move(loginAnswers.front());
        loginAnswers.pop_front();
    }
    return answer;
}

int ScriptedPrompt::runRoomList(const protocol::RoomListContent& content) {
    roomLists.push_back(content);
    if (roomChoices.empty())
        return 0;
    const int room = roomChoices.front();
    roomChoices.pop_front();
    return room;
}

QStringList ScriptedPrompt::boxTexts() const {
    QStringList out;
    for (const auto& b : boxes)
        out << b.text;
    return out;
}

} // namespace testing_support
