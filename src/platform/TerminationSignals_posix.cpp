/*
 * Turns SIGTERM and SIGINT into a Qt event through a socket pair. The signal handler only writes
 * one byte to one end. A QSocketNotifier owned by context watches the other end, drains it on
 * context's thread and runs the callback there, outside the signal handler. If the socket pair
 * cannot be created, no handler is installed and the signals keep their default action.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

int g_signalPipe[2] = {-1, -1};

void writeWake(int) {
    const char c = 1;
    // The handler does nothing but write(), which may be called from a signal handler; its result
    // is ignored since a handler has no way to report it.
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

void onTerminationSignal(QObject* context, std::function<void()> onSignal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        char drained[16];
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], drained, sizeof drained);
        onSignal();
    });
    std::signal(SIGTERM, writeWake);
    std::signal(SIGINT, writeWake);
}

} // namespace platform
