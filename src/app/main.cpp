// Start-up order: the application, the main window, then the session hub, then the message loop. The connection
// check from the command line needs no display, so it runs before any window system is touched.

#include "app/MainWindow.h"
#include "app/RoomSession.h"
#include "platform/TerminationSignals.h"
#include "protocol/CheckConnectionCommand.h"
#include "protocol/SettingsStore.h"
#include "protocol/TDM.h"
#include "protocol/ui/WidgetPrompt.h"
#include "session/SettingsEditor.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTextStream>

#include <cstring>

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

// `aulora --check-connection [HOST[:PORT] | JOIN-LINK]`: the table on standard output; exit 0 when a route
// reaches the server.
int checkConnection(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Aulora Live Virtual Room"));
    protocol::SettingsStore store(protocol::SettingsStore::defaultLocations());
    QTextStream out(stdout);
    return protocol::runCheckConnectionCommand(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(), store, out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--check-connection") == 0)
        return checkConnection(argc, argv);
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
    prompt.setConnectionSettingsDialog(
        [&roomSession](bool locked) { roomSession.showSettings(session::SettingsPage::Connection, locked); });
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
