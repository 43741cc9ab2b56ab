/*
 * Carries a window message and its two parameters across threads as a posted Qt event, then
 * re-emits it as windowMessage() on the bridge's own thread. postEvent takes ownership of the heap
 * event, and the event loop deletes it after delivery.
 */
#include "protocol/WindowMessages.h"

#include <QCoreApplication>

namespace protocol {
namespace {

// Registered once per process, so this type cannot clash with any other custom event.
const QEvent::Type kWindowMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct WindowMessageEvent : QEvent {
    WindowMessageEvent(WM m, qintptr w, qintptr l) : QEvent(kWindowMessageEvent), message(m), wParam(w), lParam(l) {}
    WM message;
    qintptr wParam;
    qintptr lParam;
};

} // namespace

EventBridge::EventBridge(QObject* parent) : QObject(parent) {}

void EventBridge::post(WM message, qintptr wParam, qintptr lParam) {
    QCoreApplication::postEvent(this, new WindowMessageEvent(message, wParam, lParam));
}

void EventBridge::customEvent(QEvent* event) {
    if (event->type() != kWindowMessageEvent)
        return;
    const auto* e = static_cast<WindowMessageEvent*>(event);
    emit windowMessage(e->message, e->wParam, e->lParam);
}

} // namespace protocol
