// Start-up order: the application, the main window, then the session hub, then the message loop.

#include "app/RoomSession.h"
#include "protocol/TDM.h"
#include "protocol/ui/WidgetPrompt.h"
#include "session/ui/MainWindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStyleFactory>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_terminating = false;

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the program through the normal close path, so settings are saved.
void closeOnSignals(session::ui::TfAuloraMain& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        // Also ends any modal window's loop (the login form, a message box).
        g_terminating = true;
        window.closeSilently();
        QApplication::exit(0);
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aulora Live Virtual Room"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(true);

    session::ui::TfAuloraMain mainWindow;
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
    QObject::connect(&mainWindow, &session::ui::TfAuloraMain::firstShown, &tdm, [&] {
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
