/*
 * Gives a test an X server of its own and a keyboard that types into it. The constructor tries
 * display numbers 200 to 259, skipping any that already has a socket or lock file. It starts Xvfb
 * without TCP on the first free one and waits for its socket. FakeKeyboard opens that display and
 * sends XTest press and release events to it.
 */
#include "PrivateX.h"

#include "support/SessionClient.h"

#include <QFile>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

PrivateX::PrivateX() {
    for (int n = 200; n < 260; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        const QString display = QStringLiteral(":%1").arg(n);
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // If Xvfb cannot start at all, no other number is tried, and the display stays empty, so
        // ok() is false.
        if (!m_xvfb.waitForStarted(5000))
            return;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        // Waits for the socket to appear or for Xvfb to exit. An exit, for example when the number
        // was taken first, leaves the display unset.
        if (testing_support::waitUntil([&] { return QFile::exists(socket) || m_xvfb.state() != QProcess::Running; },
                                       10000) &&
            m_xvfb.state() == QProcess::Running) {
            m_display = display;
            return;
        }
        // Another server took the number first: try the next one.
        m_xvfb.waitForFinished(2000);
    }
}

PrivateX::~PrivateX() {
    m_xvfb.terminate();
    m_xvfb.waitForFinished(5000);
}

// XOpenDisplay gives null on failure, which ok() reports. The destructor only closes a display
// that was opened.
FakeKeyboard::FakeKeyboard(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}

FakeKeyboard::~FakeKeyboard() {
    if (m_display)
        XCloseDisplay(m_display);
}

void FakeKeyboard::key(unsigned long keysym, bool down) {
    // The keysym is mapped to a keycode of this display. XFlush sends the event at once instead of
    // leaving it buffered.
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
    XFlush(m_display);
}
