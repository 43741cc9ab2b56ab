/*
 * Lays the recorder's four tool buttons out in one row and keeps them in step with
 * TRecorderControl in both directions. Clicks call the matching control method. The control's
 * recordingChanged and showStopped signals bring the buttons' enabled and pressed states back into
 * line. Recorder notices arrive as window messages through the event bridge and are shown in a
 * message box.
 */
#include "recording/ui/RecordingPanel.h"

#include "recording/RecorderControl.h"
#include "recording/ui/RecordingIcons.h"
#include "ui/MessageBox.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace recording::ui {

namespace {

// Every button is an auto-raised 16 by 16 icon button; the object name set here lets a button be
// found by name.
QToolButton* toolButton(const QIcon& icon, const QString& hint, const char* name, bool checkable, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

TRecordingPanel::TRecordingPanel(TRecorderControl& control, protocol::EventBridge& bridge, QWidget* parent)
    : QWidget(parent), m_control(control) {
    setObjectName(QStringLiteral("recordingPanel"));
    m_start = toolButton(icons::record(), tr("Start Session Recording"), "startRecording", true, this);
    m_pause = toolButton(icons::pause(), tr("Pause Session Recording"), "pauseRecording", true, this);
    m_stop = toolButton(icons::stop(), tr("Stop Session Recording"), "stopRecording", true, this);
    m_settings = toolButton(icons::settings(), tr("Recorder Settings"), "recorderSettings", false, this);
    auto* group = new QButtonGroup(this);
    // In an exclusive group, pressing Start releases Stop and the other way round; Pause is left
    // out of the group, so it toggles on its own.
    group->setExclusive(true);
    group->addButton(m_start);
    group->addButton(m_stop);
    // The starting state reads as not recording: Stop pressed, Pause disabled, and Settings
    // disabled until setSettingsAvailable turns it on.
    m_stop->setChecked(true);
    m_pause->setEnabled(false);
    m_settings->setEnabled(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (QToolButton* b : {m_start, m_pause, m_stop, m_settings})
        row->addWidget(b);

    // A click has already moved the group's pressed state before the control is asked; if the
    // recorder then stops, showStopped presses Stop again.
    connect(m_start, &QToolButton::clicked, this, [this] { m_control.startRecording(); });
    connect(m_pause, &QToolButton::clicked, this, [this] { m_control.pauseRecording(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_control.stopRecording(); });
    connect(m_settings, &QToolButton::clicked, this, &TRecordingPanel::settingsRequested);
    connect(&control, &TRecorderControl::recordingChanged, this, [this](bool recording) {
        m_pause->setEnabled(recording);
        // When recording ends, Pause is also released, so it does not show pressed once a later
        // recording enables it.
        if (!recording)
            m_pause->setChecked(false);
    });
    connect(&control, &TRecorderControl::showStopped, this, [this] { m_stop->setChecked(true); });
    connect(&bridge, &protocol::EventBridge::windowMessage, this, &TRecordingPanel::onWindowMessage);
}

void TRecordingPanel::setSettingsAvailable(bool available) {
    m_settings->setEnabled(available);
}

void TRecordingPanel::onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam) {
    if (message != protocol::WM::Recording)
        return;
    // The notice travels in wParam and a number for its text in lParam; only Started and Stopped
    // are shown as information, and every other notice is shown as an error.
    const auto notice = static_cast<TRecorderNotice>(wParam);
    const bool good = notice == TRecorderNotice::Started || notice == TRecorderNotice::Stopped;
    ::ui::messageBox(TRecorderControl::noticeText(notice, static_cast<int>(lParam)),
                     good ? protocol::BoxKind::Information : protocol::BoxKind::Error, protocol::OK, window());
}

} // namespace recording::ui
