#pragma once
// The login form: user name, password, room server, the remember box and the links.

#include "protocol/UserPrompt.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace protocol::ui {

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    /// serverHosts: the built-in list of room servers for the drop-down. helpUrl: "What is this?".
    TfrmLogin(const LoginFormResult& initial, bool remember, QStringList serverHosts, QString helpUrl,
              QWidget* parent = nullptr);

    LoginFormResult values() const;
    /// The server field, as after a connection check that changed the port.
    void setServerText(const QString& text);

signals:
    void rememberChanged(bool remember);
    void connectionSettingsRequested();
    /// "Check Connection" for the server as typed.
    void connectionCheckRequested(const QString& serverText);
    void openUrlRequested(const QString& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_server;
    QCheckBox* m_remember;
    QString m_helpUrl;
};

} // namespace protocol::ui
