#include "protocol/ui/LoginForm.h"

#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace protocol::ui {

const QString kWhatIsTheServerText = QStringLiteral(
    "The room server is the computer that runs your organization's virtual rooms. Your host organization tells "
    "you its name or address, for example rooms.example.org, with a port after a colon when it is not 9910.\r\n\r\n"
    "\"Check Connection\" tells whether this computer can reach it, directly or through a proxy.");

TfrmLogin::TfrmLogin(const LoginFormResult& initial, bool remember, QStringList serverHosts, QString helpUrl,
                     QWidget* parent)
    : QDialog(parent), m_helpUrl(std::move(helpUrl)) {
    setWindowTitle(QStringLiteral("Aulora Live - Sign In"));
    m_user = new QLineEdit(initial.userName);
    m_user->setObjectName(QStringLiteral("user"));
    m_password = new QLineEdit(initial.password);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_server = new QComboBox;
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setEditable(true);
    m_server->addItems(serverHosts);
    m_server->setEditText(initial.serverText);
    m_remember = new QCheckBox(QStringLiteral("Remember my username and password."));
    m_remember->setChecked(remember);
    connect(m_remember, &QCheckBox::toggled, this, &TfrmLogin::rememberChanged);

    auto* whatIsThis = new QLabel(QStringLiteral("<a href=\"#\">What is this?</a>"));
    whatIsThis->setObjectName(QStringLiteral("whatIsThis"));
    connect(whatIsThis, &QLabel::linkActivated, this, [this] {
        if (m_helpUrl.isEmpty())
            ::ui::messageBox(kWhatIsTheServerText, BoxKind::Information, OK, this);
        else
            emit openUrlRequested(m_helpUrl + QStringLiteral("?topic=whatserver"));
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Room server:"), m_server);
    form->addRow(QString(), whatIsThis);
    form->addRow(QString(), m_remember);

    auto* buttons = new QDialogButtonBox;
    auto* signIn = buttons->addButton(QStringLiteral("Sign In"), QDialogButtonBox::AcceptRole);
    signIn->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    auto* settings = buttons->addButton(QStringLiteral("Connection Settings"), QDialogButtonBox::ActionRole);
    connect(settings, &QPushButton::clicked, this, &TfrmLogin::connectionSettingsRequested);
    auto* check = buttons->addButton(QStringLiteral("Check Connection"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("checkConnection"));
    connect(check, &QPushButton::clicked, this, [this] { emit connectionCheckRequested(m_server->currentText()); });
    // A check needs a server to check.
    const auto enableCheck = [check](const QString& text) { check->setEnabled(!text.trimmed().isEmpty()); };
    connect(m_server, &QComboBox::editTextChanged, check, enableCheck);
    enableCheck(m_server->currentText());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

LoginFormResult TfrmLogin::values() const {
    return {m_server->currentText(), m_user->text(), m_password->text()};
}

void TfrmLogin::setServerText(const QString& text) {
    m_server->setEditText(text);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first empty field gets the focus.
    if (m_user->text().trimmed().isEmpty())
        m_user->setFocus();
    else if (m_password->text().isEmpty())
        m_password->setFocus();
    else if (m_server->currentText().trimmed().isEmpty())
        m_server->setFocus();
}

} // namespace protocol::ui
