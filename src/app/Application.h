#pragma once
// TAuloraApplication: the program's application object. Its one addition is the program-wide guard: an exception
// that escapes an event handler is reported (a line on standard error and one message box) and the event loop
// goes on, so one faulty handler never ends the session. Main thread only.

#include <QApplication>

namespace app {

class TAuloraApplication : public QApplication {
    Q_OBJECT
public:
    TAuloraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Reports an exception that escaped a handler: logged at once, shown in a message box after the event
    /// (never from inside the failing delivery); a second failure while the box is open is only logged.
    void reportEscapedException(const QString& what);
    /// Escaped exceptions reported so far.
    int escapedExceptions() const { return m_escaped; }

private:
    int m_escaped = 0;
    bool m_boxPending = false;
};

} // namespace app
