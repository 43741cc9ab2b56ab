// What follows an accepted room entry, in its fixed order.

#include "protocol/MessageCatalogue.h"
#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace protocol {

// Runs once the room entry reply came back with status 0 and fixes the order of what follows:
// local state reset, room announced, then the requests that fill the room. Each hook is optional
// and simply skipped when unset.
void TDM::afterRoomEntered() {
    const QString roomName = QString::fromStdString(m_room.name());
    // 1. Boards cleared, room entered, session clock started.
    if (m_hooks.clearWhiteboards)
        m_hooks.clearWhiteboards();
    // Set before the signals are emitted, so a slot reading it already sees the room as entered.
    m_roomEntered = true;
    emit roomEnteredChanged(true);
    emit sessionStarted();
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Account validated"));
    // 2.
    emit roomPanelChanged(QCoreApplication::translate("Messages", " Room %1: %2").arg(m_room.room()).arg(roomName));
    // 3.
    if (m_hooks.resetParticipants)
        m_hooks.resetParticipants();
    post(WM::ShowChatPage, 0, 0);
    // 4.
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Getting participants"));
    send(code(Msg::msgParticipantList));
    // 5.
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Getting Virtual Room Info"));
    if (m_hooks.applyRoleActions)
        m_hooks.applyRoleActions();
    // 6.
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Starting audio services"));
    if (m_hooks.startVoice) {
        const int status = m_hooks.startVoice();
        // A failing audio start is reported with its status text but does not stop the entry; the
        // steps below still run.
        if (status != 0)
            m_prompt.messageBox(
                QCoreApplication::translate("Messages", "Audio error %1\r\nError description is: \r\n%2")
                    .arg(status)
                    .arg(statusMessage(status)),
                BoxKind::Error, OK);
    }
    // 7.
    post(WM::ChatPermission, 3);
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Loading whiteboards and content. Please wait..."));
    // The board list request carries a one-byte payload holding 1; the view query below carries a
    // zero integer.
    const std::uint8_t one = 1;
    send(code(Msg::msgBoardList), {std::span(&one, 1)});
    send(code(Msg::BoardSync));
    send(code(Msg::msgBrowserQuery));
    sendI32(code(Msg::msgViewQuery), 0);
    // 8.
    emit recorderToolVisible(moderator() && m_room.recordingAllowed());
    // 9.
    if (m_room.showWelcome() && !m_room.welcomeAddress().empty()) {
        // The welcome page is shown only when it is enabled and its address is non-empty, and it
        // then takes the place of the moderator tips.
        emit welcomePage(QString::fromStdString(wire::cp1252ToUtf8(m_room.welcomeAddress())));
    } else if (!m_tipsShown && m_settings.ShowModeratorTips && moderator()) {
        // Set before the tips are shown, so they appear at most once while the flag stays set,
        // even on a later room entry.
        m_tipsShown = true;
        // Without a configured address the window shows the program's own tips.
        QString address;
        if (!m_settings.ModeratorTipsURL.isEmpty()) {
            // The identity is appended to any existing query: a tips address ending in ?lang=en
            // becomes ?lang=en&uid=42&utid=1000 for user 42 with account role 1000.
            QUrl url(m_settings.ModeratorTipsURL);
            QUrlQuery q(url);
            q.addQueryItem(QStringLiteral("uid"), QString::number(ownUserId()));
            q.addQueryItem(QStringLiteral("utid"), QString::number(m_ownUser.accountRole()));
            url.setQuery(q);
            address = url.toString();
        }
        emit moderatorTips(address);
    }
    // 10.
    for (Msg m : {Msg::ShareStateRequest, Msg::msgStatusList, Msg::msgChatPermQuery, Msg::msgNotesSwitchQuery,
                  Msg::msgBreakoutQuery, Msg::msgShareJoin})
        send(code(m));
    // The history request asks for at most MaxChatSize, which loadSettings limits to 0..102400,
    // with 20480 when unset.
    sendI32(code(Msg::msgChatHistory), m_settings.MaxChatSize);
    send(code(Msg::msgServiceRecord));
    // 11.
    post(WM::ConnectionLost, static_cast<int>(LossReason::Cleared));
    emit bringToFront();
    emit moderatorOnlyActions(moderator());
    // 12.
    if (!m_playback && m_settings.connectionSpeedDefaulted) {
        if (!m_settings.HideSystemMessagesInChat && m_hooks.addSystemChatLine)
            m_hooks.addSystemChatLine(QString(),
                                      QCoreApplication::translate(
                                          "Messages", "The system is using a default value for your connection speed. "
                                                      "You can set your real connection speed visiting File - "
                                                      "Connection Speed."),
                                      kColourGrey);
        m_settings.connectionSpeedDefaulted = false;
    }
    // 13.
    emit recordingReminderEnabled(!m_playback && moderator() && m_settings.ShowRecReminder &&
                                  m_room.recordingAllowed());
}

} // namespace protocol
