// The real aulora program and its command line: a join link's password does not stay in the process list, and a
// link can come on standard input instead of the command line.

#include "support/NetTestSupport.h"
#include "support/SessionClient.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace {

QByteArray commandLineOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The client offscreen with settings and folders of its own; it waits on the silent server, so it stays up.
class ClientProcess {
public:
    explicit ClientProcess(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"AULORA_CONFIG_DIR", "AULORA_DATA_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            env.insert(QString::fromLatin1(name), m_home.filePath(QString::fromLatin1(name)));
        // A screen the first showing has no warning for, so nothing waits for a click.
        QFile screen(m_home.filePath(QStringLiteral("screen.json")));
        if (screen.open(QIODevice::WriteOnly))
            screen.write(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.close();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen.fileName());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("AULORA_BIN") + QStringLiteral("/aulora"), arguments);
    }
    ~ClientProcess() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

} // namespace

TEST(ProgramArguments, AJoinLinksPasswordLeavesTheProcessList) {
    nettest::LoopbackServer silent(nettest::silentHandler());
    const QString link = QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,Secret-Word-42,1001/").arg(silent.port());
    ClientProcess client({link});
    ASSERT_TRUE(client.process().waitForStarted(10000));
    const qint64 pid = client.process().processId();
    // Shown in the process list only until the program has read it.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            const QByteArray line = commandLineOf(pid);
            return line.contains("AUR7JOIN://127.0.0.1") && !line.contains("Secret-Word-42");
        },
        15000))
        << commandLineOf(pid).replace('\0', ' ').toStdString();
    // "Secret-Word-42,1001/" is overwritten in place, character by character.
    EXPECT_TRUE(commandLineOf(pid).contains(",ann," + QByteArray(20, 'x')));
}

TEST(ProgramArguments, ALinkOnStandardInputIsNeverOnTheCommandLine) {
    std::atomic<int> connections{0};
    nettest::LoopbackServer server([&connections](int fd) {
        ++connections;
        nettest::silentHandler()(fd);
    });
    ClientProcess client({QStringLiteral("-")});
    ASSERT_TRUE(client.process().waitForStarted(10000));
    client.process().write(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,Secret-Word-42,1001/\n").arg(server.port()).toUtf8());
    client.process().closeWriteChannel();
    // The client signs in with the link it read: it connects to the server the link names.
    ASSERT_TRUE(testing_support::waitUntil([&] { return connections > 0; }, 20000));
    EXPECT_FALSE(commandLineOf(client.process().processId()).contains("Secret-Word-42"));
}
