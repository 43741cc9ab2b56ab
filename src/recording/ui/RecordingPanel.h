#pragma once
// TRecordingPanel: the recorder tool at the right of the main window's view header, shown to moderators of rooms
// that allow recording. Start and Stop are one group (exactly one shows pressed, Stop at first); Pause is enabled
// only while a recorder runs and toggles with each press; Recorder Settings opens the recorder's settings where
// the program has a settings dialog. The panel also shows the recorder's answers (window message 1059).
// Main thread only.

#include "protocol/WindowMessages.h"

#include <QWidget>

class QToolButton;

namespace recording {
class TRecorderControl;
}

namespace recording::ui {

class TRecordingPanel : public QWidget {
    Q_OBJECT
public:
    TRecordingPanel(TRecorderControl& control, protocol::EventBridge& bridge, QWidget* parent = nullptr);

    QToolButton* startButton() const { return m_start; }
    QToolButton* pauseButton() const { return m_pause; }
    QToolButton* stopButton() const { return m_stop; }
    QToolButton* settingsButton() const { return m_settings; }
    /// Recorder Settings is enabled only once something opens them.
    void setSettingsAvailable(bool available);

signals:
    void settingsRequested();

private:
    void onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam);

    TRecorderControl& m_control;
    QToolButton* m_start;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QToolButton* m_settings;
};

} // namespace recording::ui
