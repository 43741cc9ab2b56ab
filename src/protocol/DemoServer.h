#pragma once
// The demo classroom on this computer: a room server (aulora-roomd, installed or beside the program) on a data
// folder of its own with one room and three accounts, started for a first look without a server of one's own.
// The folder is the one scripts/demo.sh uses, so both sign in with the same accounts. Main thread only; the
// server runs as long as this object (and ends with the program, even when the program is killed).

#include "protocol/UserPrompt.h"

#include <QObject>
#include <QProcess>

namespace protocol {

class TDemoServer : public QObject {
    Q_OBJECT
public:
    /// programFolder: the client's own folder, searched before the path.
    explicit TDemoServer(QString programFolder, QObject* parent = nullptr);
    ~TDemoServer() override;

    /// The room server program, empty when there is none.
    static QString findServerProgram(const QString& programFolder);
    /// $AULORA_DEMO_DIR, else aulora-demo in the user's data folder.
    static QString stateFolder();

    /// Sets the folder up on first use (a few seconds: the passwords are hashed), then starts the server on a
    /// free port of 127.0.0.1; ends in ready() or failed(), never blocking. While running it only repeats ready();
    /// ignored while starting.
    void start();
    bool running() const { return m_server.state() != QProcess::NotRunning && m_port > 0; }

signals:
    /// The moderator's sign-in for the running server.
    void ready(const protocol::LoginFormResult& signIn);
    /// What went wrong, as a sentence for the user.
    void failed(const QString& why);

private:
    void serve();
    void readPort();
    void announce();
    void fail(const QString& why);
    QString dataFolder() const;
    QString linksFile() const;

    QString m_program;
    QProcess m_setUp;
    QProcess m_server;
    int m_port = 0;
};

/// The sign-in of a join link in a links file ("AUR7JOIN://host,port,user,password,room/" per line), pointed at
/// 127.0.0.1:port; nullopt when the line is not there.
std::optional<LoginFormResult> demoSignIn(const QByteArray& linksText, int line, int port);

} // namespace protocol
