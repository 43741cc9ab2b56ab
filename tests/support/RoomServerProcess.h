#pragma once
// A real aulora-roomd for a test: a fresh demo data folder, served on an ephemeral loopback port.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace testing_support {

class RoomServerProcess {
public:
    struct Account {
        QString user;
        QString password;
    };

    /// Makes the demo folder, adds the extra configuration lines ("key = value") and files (name → content) and
    /// starts serving it; ok() tells whether it came up.
    explicit RoomServerProcess(const QStringList& extraConfig = {}, const std::map<QString, QByteArray>& files = {});
    ~RoomServerProcess(); ///< SIGTERM, then waits

    bool ok() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    int httpPort() const { return m_httpPort; }
    QString dataDir() const { return m_dir.path(); }
    /// The demo accounts in the order --init-demo printed them (the moderator first).
    const std::vector<Account>& accounts() const { return m_accounts; }
    /// A join link for an account, pointing at the running server (or at another port that leads to it).
    QString joinLink(std::size_t account, int room = 1001, int port = 0) const;
    /// Stops the server (SIGTERM) and returns its exit code.
    int stop();
    /// Kills the server (SIGKILL), as a crash would, and starts it again on the same ports and data folder;
    /// false when it did not come up.
    bool crashAndRestart();

    static QString binary(const QString& name);

private:
    /// Serves the data folder on the ports (0: ephemeral) and reads which ones were bound.
    void serve(int port, int httpPort);

    QTemporaryDir m_dir;
    QProcess m_process;
    std::vector<Account> m_accounts;
    int m_port = 0;
    int m_httpPort = 0;
    QString m_error;
};

} // namespace testing_support
