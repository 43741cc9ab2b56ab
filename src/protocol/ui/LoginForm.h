#pragma once
// The login form: user name, password, room server, the remember box and the links.

#include "protocol/UserPrompt.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace protocol::ui {

/// What "What is this?" says while no help address is configured.
extern const char* const kWhatIsTheServerText;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    /// serverHosts: the built-in list of room servers for the drop-down. helpUrl: the page behind "What is this?";
    /// empty: the link explains the field in a message box.
    TfrmLogin(const LoginFormResult& initial, bool remember, QStringList serverHosts, QString helpUrl,
              QWidget* parent = nullptr);

    LoginFormResult values() const;
    /// The server field, as after a connection check that changed the port.
    void setServerText(const QString& text);
    /// Offers the demo classroom on this computer (a room server is installed): on the first run, or when the
    /// last sign-in went to this computer.
    void offerDemo();
    /// The demo is up: signs in with its account.
    void signInWith(const LoginFormResult& signIn);
    /// The demo could not start: says why and offers it again.
    void demoFailed(const QString& why);
    /// Nothing stored to sign in with: the form says where a server comes from.
    bool firstRun() const { return m_firstRun; }

signals:
    void rememberChanged(bool remember);
    void connectionSettingsRequested();
    /// "Check Connection" for the server as typed.
    void connectionCheckRequested(const QString& serverText);
    void openUrlRequested(const QString& url);
    /// "Try the Demo Classroom".
    void demoRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_server;
    QCheckBox* m_remember;
    QLabel* m_hint;
    QPushButton* m_demo;
    QString m_helpUrl;
    bool m_firstRun;
    bool m_localServer;
};

} // namespace protocol::ui
