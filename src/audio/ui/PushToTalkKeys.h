#pragma once
// TPushToTalkKeys: the main window's own key events for push-to-talk, for when no keyboard hook is active. It
// watches every key event meant for the window or one of its children (the chat box included) and hands the
// push-to-talk core the virtual-key code. Main thread only.

#include <QObject>

class QWidget;

namespace audio {
class TPushToTalk;
}

namespace audio::ui {

/// The virtual-key code of a Qt key (Qt::Key_Control is 17); 0 for keys without one.
int virtualKeyOf(int qtKey);

class TPushToTalkKeys : public QObject {
public:
    /// Watches the application's key events for window; owned by window.
    TPushToTalkKeys(TPushToTalk& pushToTalk, QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPushToTalk& m_pushToTalk;
    QWidget& m_window;
    // A key event passed on from a child to its parent comes by again; it counts once.
    const QEvent* m_lastEvent = nullptr;
    int m_lastType = 0;
    quint64 m_lastTimestamp = 0;
};

} // namespace audio::ui
