/*
 * Runs the room server program as two child processes in turn: a one-off set-up run that fills the
 * data folder and prints the join links, which are saved to the links file, then the server itself
 * on port 0, whose "listening on" line gives the real port. start() skips the set-up when the
 * links file already exists. announce() reads the first link and emits ready() with a sign-in
 * pointed at 127.0.0.1. Every error path goes through fail(), which emits failed() and stops a
 * running server. m_port is 0 while the server starts, the port once it is known, and -1 after
 * fail().
 */
#include "protocol/DemoServer.h"

#include "protocol/StartupArgs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace protocol {
namespace {

const QString kServerProgram = QStringLiteral("aulora-roomd");
constexpr int kStopWaitMs = 3000;

// The server ends with the program, even when the program is killed and cannot stop it.
void endWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

std::optional<LoginFormResult> demoSignIn(const QByteArray& linksText, int line, int port) {
    const QStringList lines = QString::fromUtf8(linksText).split(u'\n', Qt::SkipEmptyParts);
    if (line < 0 || line >= lines.size())
        return std::nullopt;
    const StartupArgs args = classifyArgument(lines[line]);
    if (args.mode != StartMode::JoinLink || args.link.userName.isEmpty() || args.link.password.isEmpty())
        return std::nullopt;
    return LoginFormResult{QStringLiteral("127.0.0.1:%1").arg(port), args.link.userName, args.link.password};
}

TDemoServer::TDemoServer(QString programFolder, QObject* parent)
    : QObject(parent), m_program(findServerProgram(programFolder)) {
    // The modifier runs in the child before the program, so both the set-up and the server get the
    // parent-death signal.
    m_setUp.setChildProcessModifier(endWithParent);
    m_server.setChildProcessModifier(endWithParent);
    connect(&m_setUp, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // A crash and a non-zero exit both count as failure; the child's error output becomes the
        // message.
        if (status != QProcess::NormalExit || code != 0) {
            fail(tr("The demo classroom could not be set up: %1")
                     .arg(QString::fromLocal8Bit(m_setUp.readAllStandardError()).trimmed()));
            return;
        }
        // The links carry the generated passwords: readable by this user only.
        QFile links(linksFile());
        // Any failed step may leave a partial file; it is removed so that the next start() runs
        // the set-up again instead of serving from it.
        if (!links.open(QIODevice::WriteOnly) ||
            !links.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            links.write(m_setUp.readAllStandardOutput()) < 0 || !links.flush()) {
            links.close();
            links.remove();
            fail(tr("The demo classroom could not be set up: %1 cannot be written.").arg(linksFile()));
            return;
        }
        links.close();
        serve();
    });
    connect(&m_setUp, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(tr("The room server %1 could not be started.").arg(m_program));
    });
    connect(&m_server, &QProcess::readyReadStandardOutput, this, &TDemoServer::readPort);
    connect(&m_server, &QProcess::finished, this, [this] {
        // m_port still 0 means no port line came before the exit, so this is a start-up failure.
        // After fail() m_port is -1 and nothing more is reported; the reset makes running() false.
        if (m_port == 0)
            fail(tr("The demo room server stopped at once; its log is %1.")
                     .arg(QDir(stateFolder()).filePath(QStringLiteral("server.log"))));
        m_port = 0;
    });
    connect(&m_server, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(tr("The room server %1 could not be started.").arg(m_program));
    });
}

TDemoServer::~TDemoServer() {
    // The set-up goes first, then the server: each gets terminate, a wait of up to 3 s, then kill
    // and another wait, so destruction can block for at most 12 s.
    for (QProcess* p : {&m_setUp, &m_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(kStopWaitMs))
            p->kill();
        p->waitForFinished(kStopWaitMs);
    }
}

QString TDemoServer::findServerProgram(const QString& programFolder) {
    // The client's own folder wins over PATH; an empty result is what start() reports as no server
    // installed.
    const QFileInfo beside(QDir(programFolder).filePath(kServerProgram));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(kServerProgram);
}

QString TDemoServer::stateFolder() {
    const QString fromEnvironment = qEnvironmentVariable("AULORA_DEMO_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/aulora-demo");
}

QString TDemoServer::dataFolder() const {
    return stateFolder() + QStringLiteral("/room-server");
}

QString TDemoServer::linksFile() const {
    return dataFolder() + QStringLiteral("/links.txt");
}

void TDemoServer::start() {
    if (running()) {
        announce();
        return;
    }
    // A set-up or a server still starting will end in its own ready() or failed(), so a second
    // start() does nothing.
    if (m_setUp.state() != QProcess::NotRunning || m_server.state() != QProcess::NotRunning)
        return;
    if (m_program.isEmpty()) {
        fail(tr("No room server (aulora-roomd) is installed on this computer."));
        return;
    }
    // An existing links file means an earlier set-up finished, so only the server is started.
    if (QFileInfo::exists(linksFile())) {
        serve();
        return;
    }
    const QString state = stateFolder();
    // The state folder is restricted to its owner before any set-up writes into it.
    if (!QDir().mkpath(state) ||
        !QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        fail(tr("The demo classroom could not be set up: %1 cannot be written.").arg(state));
        return;
    }
    // A folder without its links is a set-up that did not finish: start it again.
    QDir(dataFolder()).removeRecursively();
    m_setUp.start(m_program, {QStringLiteral("--init-demo"), dataFolder()});
}

void TDemoServer::serve() {
    // Reset so that readPort() looks for the port again and the finished handler can recognise a
    // start-up failure.
    m_port = 0;
    m_server.setStandardErrorFile(QDir(stateFolder()).filePath(QStringLiteral("server.log")));
    // An ephemeral port: never in the way of another server on this computer.
    m_server.start(m_program, {dataFolder(), QStringLiteral("--port"), QStringLiteral("0")});
}

void TDemoServer::readPort() {
    // Lines are read only until the port is known; later output stays unread. Example: "listening
    // on 40123" gives mid(13) = "40123", the text after the 13-character prefix. A prefix with no
    // number gives 0, and the search goes on.
    while (m_port == 0 && m_server.canReadLine()) {
        const QByteArray line = m_server.readLine().trimmed();
        if (!line.startsWith("listening on "))
            continue;
        m_port = line.mid(13).toInt();
        announce();
    }
}

void TDemoServer::announce() {
    QFile links(linksFile());
    // The first non-empty line of the links file is taken as the sign-in that ready() carries.
    const auto signIn = links.open(QIODevice::ReadOnly) ? demoSignIn(links.readAll(), 0, m_port) : std::nullopt;
    if (!signIn) {
        fail(tr("The demo classroom's accounts are missing from %1.").arg(linksFile()));
        return;
    }
    emit ready(*signIn);
}

void TDemoServer::fail(const QString& why) {
    // Only a running server is stopped. Its finished handler then sees -1 and reports nothing
    // more.
    if (m_server.state() != QProcess::NotRunning) {
        m_port = -1; // not a start-up failure any more
        m_server.terminate();
    }
    emit failed(why);
}

} // namespace protocol
