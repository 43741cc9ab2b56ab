/*
 * Each override records its call in a public field, then answers from the front of its scripted
 * queue, falling back to a fixed default when that queue is empty.
 */
#include "support/ScriptedPrompt.h"

#include <QEventLoop>

namespace testing_support {

protocol::Button ScriptedPrompt::messageBox(const QString& text, protocol::BoxKind kind, unsigned buttons) {
    boxes.push_back({text, kind, buttons});
    if (!answers.empty()) {
        const auto b = answers.front();
        answers.pop_front();
        return b;
    }
    // Tried in this order: for Yes|No the answer is Yes; when none of the three is offered,
    // NoButton.
    for (auto b : {protocol::OK, protocol::Yes, protocol::Retry})
        if (buttons & b)
            return b;
    return protocol::NoButton;
}

protocol::Button ScriptedPrompt::captionedBox(const QString& caption, const QString& text, protocol::BoxKind kind,
                                              unsigned buttons) {
    // Delegates so the box is recorded and answered alike, then captions the entry just pushed.
    const protocol::Button answer = messageBox(text, kind, buttons);
    boxes.back().caption = caption;
    return answer;
}

std::optional<protocol::LoginFormResult>
ScriptedPrompt::runLoginForm(const protocol::LoginFormResult& initial, bool, const std::function<void(bool)>&,
                             const QString&, const std::function<QString(const QString&)>& checkConnection) {
    ++loginFormsShown;
    loginInitials.push_back(initial);
    // The first form shown runs every queued check and keeps the text each returned.
    for (; !loginChecks.empty(); loginChecks.pop_front())
        serverTextsAfterChecks << checkConnection(loginChecks.front());
    std::optional<protocol::LoginFormResult> answer;
    if (!loginAnswers.empty()) {
        answer = std::move(loginAnswers.front());
        loginAnswers.pop_front();
    }
    return answer;
}

std::optional<protocol::RecommendedSettings> ScriptedPrompt::runConnectionCheck(const protocol::CheckTarget& target) {
    connectionChecks.push_back(target);
    if (realChecks) {
        // With realChecks set, the real check runs in a nested event loop, and its advice answers
        // as if Apply had been pressed.
        protocol::TConnectionCheck check(target, *realChecks);
        QEventLoop loop;
        QObject::connect(&check, &protocol::TConnectionCheck::finished, &loop, &QEventLoop::quit);
        check.start();
        // Skips the loop when start() already finished the check, which would otherwise wait for a
        // signal already sent.
        if (!check.done())
            loop.exec();
        checkAdvice.push_back(protocol::adviseConnection(target, check.attempts()));
        if (checkFinished)
            checkFinished(checkAdvice.back());
        return checkAdvice.back().settings;
    }
    std::optional<protocol::RecommendedSettings> answer;
    if (!checkAnswers.empty()) {
        answer = checkAnswers.front();
        checkAnswers.pop_front();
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
