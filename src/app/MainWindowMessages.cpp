// The window's part of the window-message table, and the displays it drives: counters, level bars, the session
// time, task-bar flashing, the board-loading text.
//
// These messages reach the session core through the same queue; the window has nothing to do for them:
//   1025 picture loaded           participant list: load the picture into the entry
//   1026 microphone taken         participant list; the own button through setMicButton
//   1027 presentation deleted     presentations
//   1029 status text              TDM: the information box
//   1032 document downloaded      documents: the acknowledgement (code 55)
//   1035 removed                  session: the notice, then closeSilently
//   1037 microphone rights        session: entries, setMicButton, "Speak"
//   1039 polls and pings          polls
//   1040 away state               session
//   1042 tour closed              web tour: the acknowledgement; the window switches back to the boards
//   1044 room entered             TDM
//   1045 room list                TDM
//   1055 role change              session
//   1059 recording                recording: the notices
//   1063 webcam                   video: marks and notices
//   1066 presentations changed    presentations
//   1070 voice status             audio keeps the status; the window swaps the speak and reconnect buttons
//   1071 connection lost          TDM
//   1073 audio settings refused   audio
//   1074 playback step            playback
//   1079 breakout user left       breakout rooms: the participant leaves its node under that room
//   1080 breakout room listed     breakout rooms: its members are asked for
//   1084 microphone gain step     audio: moves the microphone slider
//   32819 push-to-talk key        audio
// 1046, 1052, 1072, 1078 and 1085 are accepted and ignored.

#include "app/MainWindow.h"

#include "audio/ui/AudioPanel.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/NotesList.h"
#include "protocol/TDM.h"
#include "session/ParticipantModel.h"
#include "ui/LevelSlider.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>

namespace app {

using protocol::WM;

QString sessionTimeText(int room, const QString& name, qint64 elapsedMs) {
    const qint64 minutes = std::max<qint64>(elapsedMs, 0) / 60000;
    // One pass, so a room name holding "%1" stays as it is.
    return TfAuloraMain::tr(" Room %1: %2 (You have been in this session for %3 min.)")
        .arg(QString::number(room), name, QString::number(minutes));
}

int levelPercent(qint64 peak) {
    return std::clamp(qRound(double(peak) * 100.0 / 32767.0), 0, 100);
}

QString boardLoadingText(qintptr board, qintptr itemCount) {
    if (itemCount > 0)
        return TfAuloraMain::tr("Loading WhiteBoard # %1 Items %2").arg(board).arg(itemCount);
    return TfAuloraMain::tr("WhiteBoard # %1 Loaded. Displaying content.").arg(board);
}

void TfAuloraMain::handleWindowMessage(WM message, qintptr wParam, qintptr lParam) {
    switch (message) {
    case WM::ShowChatPage: {
        const int kind = int(wParam & 0xFFFF);
        if (m_chatPanel && (kind == 0 || kind == 1))
            m_chatPanel->showChatPage(kind, std::int32_t(lParam));
        break;
    }
    case WM::TourClosed:
        setMainView(kViewWhiteboard);
        break;
    case WM::BoardLoading:
        showBoardLoading(wParam, lParam);
        break;
    case WM::Flash:
        if (wParam == 0 || wParam == 1)
            setFlashing(wParam == 1);
        break;
    case WM::MotionCounters:
        updateCounters();
        break;
    case WM::AudioDisconnected:
        showAudioDisconnected(wParam);
        break;
    case WM::ChatPermission:
        if (m_chatPanel)
            m_chatPanel->applyChatPermission(int(wParam));
        break;
    case WM::NotesSwitch:
        if (m_notesList && !inPlayback())
            m_notesList->applyNotesSwitch(int(wParam));
        break;
    case WM::InputLevel:
    case WM::OutputLevel:
        showLevel(message, wParam, lParam);
        break;
    default:
        break;
    }
}

bool TfAuloraMain::inPlayback() const {
    return m_tdm && m_tdm->playback();
}

void TfAuloraMain::updateCounters() {
    const int values[] = {m_model ? m_model->handsCount() : 0, m_model ? m_model->positiveCount() : 0,
                          m_model ? m_model->negativeCount() : 0};
    for (std::size_t i = 0; i < m_counters.size(); ++i)
        m_counters[i]->setText(QString::number(values[i]));
}

void TfAuloraMain::showLevel(WM message, qintptr level, qintptr transmitting) {
    if (message == WM::OutputLevel) {
        m_audioPanel->speakerSlider()->setLevel(levelPercent(level));
        return;
    }
    const int threshold =
        m_tdm ? m_tdm->settings().SilenceSuppressionLevel : protocol::Settings{}.SilenceSuppressionLevel;
    const bool audible = transmitting != 0 && level >= threshold;
    m_audioPanel->micSlider()->setLevel(audible ? levelPercent(level) : 0);
}

void TfAuloraMain::showAudioDisconnected(qintptr reason) {
    if (reason < 0 || inPlayback())
        return;
    m_audioPanel->setAudioDisconnected(reason > 0);
}

void TfAuloraMain::showBoardLoading(qintptr board, qintptr itemCount) {
    m_boardLoading->setText(boardLoadingText(board, itemCount));
    // The "Loaded" line stays a moment, then the header is clean again.
    if (itemCount > 0)
        m_boardLoadedTimer.stop();
    else
        m_boardLoadedTimer.start();
}

// The window in front is in plain sight and never flashes; a maximised window behind another one does (the
// window now starts maximised, so "not maximised" would never flash). X11 keeps the urgency hint until the window
// is activated or the alert's time runs out, so stopping ends our state and lets the hint run out.
void TfAuloraMain::setFlashing(bool on) {
    if (!on) {
        m_flashTimer.stop();
        return;
    }
    if (isActiveWindow())
        return;
    const int durationMs = kFlashCount * kFlashPeriodMs;
    m_flashTimer.start(durationMs);
    QApplication::alert(this, durationMs);
}

void TfAuloraMain::startSessionClock() {
    m_sessionStartMs = m_clock();
    m_tmrSessionTime.start();
}

void TfAuloraMain::refreshSessionTime() {
    if (!m_tdm || !m_tmrSessionTime.isActive())
        return;
    const wire::RoomRecord& room = m_tdm->room();
    m_roomPanel->setText(
        sessionTimeText(room.room(), QString::fromStdString(room.name()), m_clock() - m_sessionStartMs));
}

} // namespace app
