// Start-up order: the application, the main window, then the session hub, then the message loop. The connection
// check from the command line needs no display, so it runs before any window system is touched.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/RoomSession.h"
#include "platform/ShellIntegration.h"
#include "platform/TerminationSignals.h"
#include "protocol/CheckConnectionCommand.h"
#include "protocol/DesktopRegistration.h"
#include "protocol/SettingsStore.h"
#include "protocol/StartupArgs.h"
#include "protocol/TDM.h"
#include "protocol/ui/WidgetPrompt.h"
#include "session/SettingsEditor.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QStyleFactory>
#include <QTextStream>
#include <QTranslator>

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

// The argument that says how to start. "-" reads it from the first line of standard input, so that a join link
// with its password never has to be on a command line. A link read from argv has its password overwritten there
// at once (as database clients do), so the process list stops showing it.
QStringList startArguments(int argc, char** argv) {
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && arguments.front() == u"-") {
        QTextStream in(stdin);
        arguments.front() = in.readLine().trimmed();
        return arguments;
    }
    if (argc > 1) {
        const std::string hidden = protocol::hideJoinLinkPassword(argv[1]);
        std::memcpy(argv[1], hidden.data(), hidden.size());
    }
    return arguments;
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

// The program's texts and Qt's own in the user's language (AULORA_LANGUAGE, e.g. en_XA for the
// pseudo-translation, else the system's); installed beside the program in a build folder, in share/ once packaged.
void installTranslations(QApplication& app) {
    const QString language = qEnvironmentVariable("AULORA_LANGUAGE", QLocale::system().name());
    const QString program = QApplication::applicationDirPath();
    auto* own = new QTranslator(&app);
    for (const QString& folder :
         {program + QStringLiteral("/translations"), program + QStringLiteral("/../share/aulora/translations")})
        if (own->load(QStringLiteral("aulora_") + language, folder)) {
            QApplication::installTranslator(own);
            break;
        }
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

} // namespace

// `aulora --register-desktop`: makes this binary the desktop's handler of recorded sessions and join links (a
// program that is not installed never does so by itself).
int registerDesktop(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = QCoreApplication::applicationFilePath();
    const bool ok = protocol::registerProgram(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "Registered " : "Could not register ") << path << " with the desktop in "
                                      << platform::userDataHome() << Qt::endl;
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--check-connection") == 0)
        return checkConnection(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--register-desktop") == 0)
        return registerDesktop(argc, argv);
    app::TAuloraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aulora Live Virtual Room"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon icon;
    for (int size : platform::kProgramIconSizes)
        icon.addPixmap(QPixmap::fromImage(QImage::fromData(platform::programIconPng(size))));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("aulora-live"));
    installTranslations(app);
    QApplication::setQuitOnLastWindowClosed(true);

    app::TfAuloraMain mainWindow;
    closeOnSignals(mainWindow);

    protocol::EventBridge bridge;
    protocol::TDM::Options options;
    options.executablePath = QApplication::applicationFilePath();
    options.arguments = startArguments(argc, argv);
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
