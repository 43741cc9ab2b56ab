/*
 * Wraps every event delivery of the application in a handler for exceptions, which are counted,
 * written to standard error and shown in at most one message box at a time.
 */
#include "app/Application.h"

#include "ui/MessageBox.h"

#include <QTimer>

#include <cstdio>
#include <exception>

namespace app {

TAuloraApplication::TAuloraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAuloraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportEscapedException(QString::fromUtf8(e.what()));
    } catch (...) {
        reportEscapedException(QStringLiteral("unknown exception"));
    }
    // Reached only after an exception; returning false tells Qt the event went unhandled.
    return false;
}

void TAuloraApplication::reportEscapedException(const QString& what) {
    ++m_escaped;
    std::fprintf(stderr, "aulora: an event handler failed: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    if (m_boxPending)
        return;
    // The flag stays set until the queued lambda returns from ui::messageBox, so failures in the
    // meantime are only counted and logged.
    m_boxPending = true;
    QTimer::singleShot(0, this, [this, what] {
        ::ui::messageBox(QStringLiteral("Something went wrong inside Aulora Live:\r\n%1\r\n\r\nThe session goes on. If "
                                        "a part of the window stops working, reconnect to the session.")
                             .arg(what),
                         protocol::BoxKind::Error, protocol::OK, activeWindow());
        m_boxPending = false;
    });
}

} // namespace app
