/*
 * Starts a real room server for a test in a fresh temporary folder. The constructor first runs the
 * binary with --init-demo and takes the demo accounts from the join links it prints. It then
 * appends extra configuration lines and writes extra files, and serve launches the server. serve
 * reads stdout until the bound ports are reported. Any failing step stores a message in m_error
 * and leaves m_port at zero, so ok() is false.
 */
#include "support/RoomServerProcess.h"

#include "keytools/CommonUtils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

namespace testing_support {

QString RoomServerProcess::binary(const QString& name) {
    // Without AULORA_BIN the path is relative to the working directory, e.g.
    // "build/bin/aulora-roomd".
    return qEnvironmentVariable("AULORA_BIN", QStringLiteral("build/bin")) + u'/' + name;
}

RoomServerProcess::RoomServerProcess(const QStringList& extraConfig, const std::map<QString, QByteArray>& files) {
    QProcess init;
    init.start(binary(QStringLiteral("aulora-roomd")), {QStringLiteral("--init-demo"), m_dir.path()});
    // A time-out or a non-zero exit stops here, before any server is started.
    if (!init.waitForFinished(30000) || init.exitCode() != 0) {
        m_error = QStringLiteral("--init-demo failed: ") + QString::fromUtf8(init.readAllStandardError());
        return;
    }
    for (const QString& line : QString::fromUtf8(init.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("AUR7JOIN://"), Qt::CaseInsensitive))
            continue;
        QString body = line.trimmed().mid(11);
        while (body.endsWith(u'/'))
            body.chop(1);
        const QStringList f = keytools::splitDelimited(body);
        if (f.size() >= 4)
            m_accounts.push_back({f[2], f[3]});
    }
    if (!extraConfig.isEmpty()) {
        QFile conf(m_dir.filePath(QStringLiteral("roomd.conf")));
        // Appending keeps the demo settings; the leading newline starts the extra lines on a fresh
        // line.
        if (!conf.open(QIODevice::Append)) {
            m_error = QStringLiteral("cannot extend roomd.conf");
            return;
        }
        conf.write(("\n" + extraConfig.join(u'\n') + "\n").toUtf8());
    }
    for (const auto& [name, content] : files) {
        QFile f(m_dir.filePath(name));
        // A short write counts as failure too.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
            m_error = QStringLiteral("cannot write ") + name;
            return;
        }
    }
    // Zero ports let the server choose; no --http-port is passed then.
    serve(0, 0);
}

void RoomServerProcess::serve(int port, int httpPort) {
    // Reset so ok() reflects this start and not an earlier one.
    m_port = 0;
    m_httpPort = 0;
    // Separate channels keep stdout lines for port parsing; stderr is only added to the error
    // message.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{m_dir.path(), QStringLiteral("--port"), QString::number(port)};
    if (httpPort > 0)
        args << QStringLiteral("--http-port") << QString::number(httpPort);
    m_process.start(binary(QStringLiteral("aulora-roomd")), args);
    QDeadlineTimer deadline(15000);
    QString seen;
    static const QRegularExpression listening(QStringLiteral("listening on (\\d+)"));
    static const QRegularExpression http(QStringLiteral("http on (\\d+)"));
    // Waits for both ports, for the process to exit, or for 15 seconds.
    while (!deadline.hasExpired() && (m_port == 0 || m_httpPort == 0)) {
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            break;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine());
            seen += line;
            if (auto m = listening.match(line); m.hasMatch())
                m_port = m.captured(1).toInt();
            if (auto m = http.match(line); m.hasMatch())
                m_httpPort = m.captured(1).toInt();
        }
    }
    // Only the main port decides success; httpPort() may stay zero.
    if (m_port == 0)
        m_error = QStringLiteral("server did not start: ") + seen + QString::fromUtf8(m_process.readAllStandardError());
}

RoomServerProcess::~RoomServerProcess() {
    stop();
}

int RoomServerProcess::stop() {
    // A server that already ended reports its last exit code.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        // A server that ignored SIGTERM for 10 seconds is killed and reported as -1, like a crash.
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool RoomServerProcess::crashAndRestart() {
    // Saved because serve resets m_port and m_httpPort; reusing them keeps earlier join links
    // valid.
    const int port = m_port;
    const int httpPort = m_httpPort;
    m_process.kill();
    m_process.waitForFinished(10000);
    serve(port, httpPort);
    return m_port == port;
}

QString RoomServerProcess::joinLink(std::size_t account, int room, int port) const {
    const Account& a = m_accounts.at(account);
    return QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,%4/")
        .arg(port > 0 ? port : m_port)
        .arg(a.user, a.password)
        .arg(room);
}

} // namespace testing_support
