/*
 * Puts "Settings..." at the top of the File menu and two items in the Audio menu, and lets the
 * audio panel's microphone-level icon open the dialog too; every entry point goes through show.
 * show builds a fresh dialog on the stack for each opening. The delegate overrides pass the
 * dialog's side effects on to the session's audio object or callbacks, and do nothing when that
 * part is absent. A window message reporting a refused audio setting becomes an error box.
 */
#include "app/SettingsWiring.h"

#include "app/MainWindow.h"
#include "audio/AudioSession.h"
#include "audio/ui/AudioPanel.h"
#include "platform/audio/AudioBackend.h"
#include "platform/camera/Camera.h"
#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"
#include "protocol/WindowMessages.h"
#include "session/ui/SettingsDialog.h"
#include "ui/MessageBox.h"
#include "whiteboard/WhiteBoards.h"

#include <QAction>
#include <QMenu>

namespace app {

using session::SettingsPage;

namespace {

// A refusal with this status gets the recorder-running text; any other status gets the generic
// status description.
constexpr int kStatusRecorderRunning = 42;

} // namespace

TSettingsWiring::TSettingsWiring(protocol::TDM& tdm, TfAuloraMain& window, Session session)
    : QObject(&window), m_tdm(tdm), m_window(window), m_session(std::move(session)) {
    // File menu: the dialog on its first page.
    QMenu* file = window.menu(MainMenu::File);
    auto* settings = new QAction(QStringLiteral("Settings..."), this);
    settings->setObjectName(QStringLiteral("acSettings"));
    // value(0) returns nullptr on an empty menu, and insertAction then appends, so this works on
    // an empty menu too.
    file->insertAction(file->actions().value(0), settings);
    connect(settings, &QAction::triggered, this, [this] { show(SettingsPage::Connection, false); });
    addAudioMenuItems();
    connect(window.audioPanel(), &audio::ui::TAudioPanel::micLevelIconClicked, this,
            [this] { show(SettingsPage::Silence, false); });
    // Only AudioSettingsRefused is handled; its first parameter carries the refusal status.
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](protocol::WM m, qintptr w, qintptr) {
        if (m == protocol::WM::AudioSettingsRefused)
            showRefusal(int(w));
    });
}

void TSettingsWiring::addAudioMenuItems() {
    QMenu* audio = m_window.menu(MainMenu::Audio);
    m_sensitivity = new QAction(QStringLiteral("Microphone Sensitivity Control"), this);
    m_quality = new QAction(QStringLiteral("Audio Quality Control (Moderators Only)"), this);
    audio->addSeparator();
    audio->addActions({m_sensitivity, m_quality});
    connect(m_sensitivity, &QAction::triggered, this, [this] { show(SettingsPage::Silence, false); });
    connect(m_quality, &QAction::triggered, this, [this] { show(SettingsPage::Voice, false); });
    // The voice page is for moderators in a room.
    auto follow = [this] { m_quality->setEnabled(m_tdm.roomEntered() && m_tdm.moderator()); };
    // Passing m_quality as the context ends these connections when the action is destroyed.
    connect(&m_tdm, &protocol::TDM::roomEnteredChanged, m_quality, follow);
    connect(&m_tdm, &protocol::TDM::moderatorOnlyActions, m_quality, follow);
    // Also re-checked just before the menu opens, so the item is current even if a signal was
    // missed.
    connect(audio, &QMenu::aboutToShow, m_quality, follow);
    // Sets the starting state, since neither signal may fire before the menu is first used.
    follow();
}

bool TSettingsWiring::show(SettingsPage page, bool locked) {
    if (m_open)
        return false;
    m_open = true;
    session::ui::TfrmSettings dialog(m_tdm, *this, platform::audioBackend(), platform::cameraBackend(), &m_window);
    const bool ok = dialog.ShowSettings(page, locked);
    // ShowSettings is modal, so the flag clears only once the dialog has closed.
    m_open = false;
    return ok;
}

void TSettingsWiring::sendTalkerLimit(std::int32_t count) {
    if (m_session.audio)
        m_session.audio->SetTalkerLimit(count);
}

void TSettingsWiring::sendCodecIndex(std::int32_t codecIndex) {
    if (m_session.audio)
        m_session.audio->SetCodecIndex(codecIndex);
}

void TSettingsWiring::restoreVoiceChannel() {
    // In playback the voice channel is left alone.
    if (m_session.audio && !m_tdm.playback())
        m_session.audio->RestoreVoiceChannel();
}

void TSettingsWiring::applySmoothing(bool on) {
    // Either step may fail: the callback may be empty, or it may return null.
    if (whiteboard::TXAuloraWhiteBoards* boards = m_session.boards ? m_session.boards() : nullptr)
        boards->SetUseSmoothing(on);
}

void TSettingsWiring::applySilenceSettings() {
    if (m_session.audio)
        m_session.audio->applySilenceSettings();
}

void TSettingsWiring::runAudioTest() {
    if (m_session.runAudioTest)
        m_session.runAudioTest();
}

void TSettingsWiring::testWebcam(const QString& camera) {
    if (m_session.testWebcam)
        m_session.testWebcam(camera);
}

bool TSettingsWiring::webcamSending() const {
    // Reports false when the callback is missing.
    return m_session.webcamSending && m_session.webcamSending();
}

void TSettingsWiring::showRefusal(int status) {
    const QString text =
        status == kStatusRecorderRunning
            ? QStringLiteral("Aulora can't update the audio compressor while a recording is in progress.\r\nPlease "
                             "stop the recorder and try again.")
            : QStringLiteral("Error description is: %1").arg(QString::fromStdString(protocol::statusText(status)));
    ui::messageBox(text, protocol::BoxKind::Error, protocol::OK, &m_window);
}

} // namespace app
