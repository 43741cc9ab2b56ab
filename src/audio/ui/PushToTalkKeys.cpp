/*
 * Feeds the main window's key presses and releases to the push-to-talk core. An application-wide
 * event filter picks out key events aimed at any widget of that window and drops a repeat of an
 * event it has already seen. It then converts the Qt key to a virtual-key code with virtualKeyOf
 * and forwards that code with its press and auto-repeat flags.
 */
#include "audio/ui/PushToTalkKeys.h"

#include "audio/PushToTalk.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace audio::ui {

int virtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    // F1 to F24 run in sequence: F3 gives 0x70 + 2 = 0x72.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    default:
        return 0;
    }
}

TPushToTalkKeys::TPushToTalkKeys(TPushToTalk& pushToTalk, QWidget& window)
    : QObject(&window), m_pushToTalk(pushToTalk), m_window(window) {
    // Installed on the whole application, so events for child widgets of the window are seen too.
    qApp->installEventFilter(this);
}

bool TPushToTalkKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event == m_lastEvent && type == m_lastType && key->timestamp() == m_lastTimestamp)
        return false;
    m_lastEvent = event;
    m_lastType = type;
    m_lastTimestamp = key->timestamp();
    if (const int vk = virtualKeyOf(key->key()); vk != 0)
        m_pushToTalk.windowKey(vk, type == QEvent::KeyPress, key->isAutoRepeat());
    // Never consumes the event, so the widgets still receive it.
    return false;
}

} // namespace audio::ui
