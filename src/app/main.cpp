// Start-up order: the application, the main window, then the session hub, then the message loop.

#include "app/MainWindow.h"
#include "app/RoomSession.h"
#include "platform/TerminationSignals.h"
#include "protocol/TDM.h"
#include "protocol/ui/WidgetPrompt.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

bool g_terminating = false;

// Ending on a signal also ends any modal window's loop (the login form, a message box).
void closeOnSignals(app::TfAuloraMain& window) {
    platform::onTerminationSignal(&window, [&window] {
        g_terminating = true;
        window.closeSilently();
        QApplication::exit(0);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aulora Live Virtual Room"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(true);

    app::TfAuloraMain mainWindow;
    closeOnSignals(mainWindow);

    protocol::EventBridge bridge;
    protocol::TDM::Options options;
    options.executablePath = QApplication::applicationFilePath();
    options.arguments = QApplication::arguments().mid(1);
    protocol::ui::WidgetPrompt prompt(&mainWindow);
    protocol::TDM tdm(options, prompt, bridge);
    mainWindow.attach(tdm);
    TRoomSession roomSession(tdm, mainWindow);
    int exitCode = 0;
    QObject::connect(&mainWindow, &app::TfAuloraMain::firstShown, &tdm, [&] {
        tdm.ownPermissions() = {};
        if (tdm.playback())
            return;
        if (!tdm.startSession() && !g_terminating) {
            exitCode = -1;
            QApplication::exit(exitCode);
        }
    });
    mainWindow.show();
    const int rc = app.exec();
    if (exitCode == 0)
        exitCode = rc;
    return exitCode;
}
