/*
 * Answers the client's questions without a user. Messages and progress texts are logged on one
 * line, and message boxes are answered with botAnswer. The sign-in, connection-check and room-list
 * windows are declined, each with a log line saying why. Hiding progress only calls
 * onProgressHidden, and only when it is set.
 */
#include "bot/BotPrompt.h"

namespace bot {
namespace {

// Both Windows and Unix line ends become " / "; for example, "a\r\nb\nc" is logged as "a / b / c".
QString oneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
}

} // namespace

protocol::Button botAnswer(unsigned buttons) {
    for (protocol::Button b : {protocol::OK, protocol::Yes, protocol::Retry})
        if (buttons & b)
            return b;
    // Failing those three, the lowest set bit up to Help is returned; bit becomes 0 once the top
    // bit shifts out, which also ends the loop. With no bit set, OK is returned.
    for (unsigned bit = 1; bit && bit <= protocol::Help; bit <<= 1)
        if (buttons & bit)
            return static_cast<protocol::Button>(bit);
    return protocol::OK;
}

protocol::Button TBotPrompt::messageBox(const QString& text, protocol::BoxKind, unsigned buttons) {
    m_log << "message: " << oneLine(text) << Qt::endl;
    return botAnswer(buttons);
}

void TBotPrompt::showProgress(const QString& text) {
    m_log << "progress: " << oneLine(text) << Qt::endl;
}

void TBotPrompt::hideProgress() {
    if (onProgressHidden)
        onProgressHidden();
}

void TBotPrompt::openUrl(const QString& url) {
    m_log << "page not opened: " << url << Qt::endl;
}

void TBotPrompt::showConnectionSettings(bool) {
    m_log << "connection settings not shown" << Qt::endl;
}

std::optional<protocol::LoginFormResult> TBotPrompt::runLoginForm(const protocol::LoginFormResult&, bool,
                                                                  const std::function<void(bool)>&, const QString&,
                                                                  const std::function<QString(const QString&)>&) {
    m_log << "sign-in form cancelled: start the bot with a join link" << Qt::endl;
    return std::nullopt;
}

std::optional<protocol::RecommendedSettings> TBotPrompt::runConnectionCheck(const protocol::CheckTarget&) {
    m_log << "connection check window not shown: the script's \"check\" action runs the check" << Qt::endl;
    return std::nullopt;
}

int TBotPrompt::runRoomList(const protocol::RoomListContent&) {
    m_log << "room list cancelled: the join link names no room the server let us into" << Qt::endl;
    return 0;
}

} // namespace bot
