/*
 * Builds the sign-in dialog and passes the user's requests to its owner through signals: remember
 * toggles, connection settings, a connection check for the server text as typed, a help address to
 * open and the demo classroom. The owner answers a demo request with signInWith(), which fills the
 * fields and accepts, or with demoFailed(), which shows the reason and enables the button again.
 * values() reads the three fields back after the dialog closes.
 */
#include "protocol/ui/LoginForm.h"

#include "protocol/StartupArgs.h"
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

// Marked for translation under the class's context but not translated here;
// tr(kWhatIsTheServerText) in the dialog looks it up at display time, so the context string must
// stay equal to the class name.
const char* const kWhatIsTheServerText = QT_TRANSLATE_NOOP(
    "protocol::ui::TfrmLogin",
    "The room server is the computer that runs your organization's virtual rooms. Your host organization tells "
    "you its name or address, for example rooms.example.org, with a port after a colon when it is not 9910.\r\n\r\n"
    "\"Check Connection\" tells whether this computer can reach it, directly or through a proxy.");

// The form counts as a first run when the user name is blank after trimming and the server text
// yields no host.
TfrmLogin::TfrmLogin(const LoginFormResult& initial, bool remember, QStringList serverHosts, QString helpUrl,
                     QWidget* parent)
    : QDialog(parent), m_helpUrl(std::move(helpUrl)),
      m_firstRun(initial.userName.trimmed().isEmpty() && parseServerText(initial.serverText).host.isEmpty()) {
    const QString host = parseServerText(initial.serverText).host;
    // Only these two exact host strings count as this computer for offerDemo().
    m_localServer = host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost");
    setWindowTitle(tr("Aulora Live - Sign In"));
    m_user = new QLineEdit(initial.userName);
    m_user->setObjectName(QStringLiteral("user"));
    m_password = new QLineEdit(initial.password);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_server = new QComboBox;
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setEditable(true);
    m_server->addItems(serverHosts);
    // Set after addItems(), so the field shows the stored server text rather than the first list
    // entry.
    m_server->setEditText(initial.serverText);
    m_remember = new QCheckBox(tr("Remember my username and password."));
    m_remember->setChecked(remember);
    connect(m_remember, &QCheckBox::toggled, this, &TfrmLogin::rememberChanged);

    auto* whatIsThis = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("What is this?")));
    whatIsThis->setObjectName(QStringLiteral("whatIsThis"));
    connect(whatIsThis, &QLabel::linkActivated, this, [this] {
        if (m_helpUrl.isEmpty())
            ::ui::messageBox(tr(kWhatIsTheServerText), BoxKind::Information, OK, this);
        else
            emit openUrlRequested(m_helpUrl + QStringLiteral("?topic=whatserver"));
    });

    auto* form = new QFormLayout;
    form->addRow(tr("User name:"), m_user);
    form->addRow(tr("Password:"), m_password);
    form->addRow(tr("Room server:"), m_server);
    form->addRow(QString(), whatIsThis);
    form->addRow(QString(), m_remember);

    auto* buttons = new QDialogButtonBox;
    auto* signIn = buttons->addButton(tr("Sign In"), QDialogButtonBox::AcceptRole);
    signIn->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    auto* settings = buttons->addButton(tr("Connection Settings"), QDialogButtonBox::ActionRole);
    connect(settings, &QPushButton::clicked, this, &TfrmLogin::connectionSettingsRequested);
    auto* check = buttons->addButton(tr("Check Connection"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("checkConnection"));
    connect(check, &QPushButton::clicked, this, [this] { emit connectionCheckRequested(m_server->currentText()); });
    // A check needs a server to check.
    const auto enableCheck = [check](const QString& text) { check->setEnabled(!text.trimmed().isEmpty()); };
    connect(m_server, &QComboBox::editTextChanged, check, enableCheck);
    // Called once by hand because the initial text was set before the connection and produced no
    // editTextChanged.
    enableCheck(m_server->currentText());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_hint =
        new QLabel(tr("To sign in you need an account on a room server. Your school or teacher gives you the server's "
                      "address with your user name and password, or a join link that signs you in with one click."));
    m_hint->setObjectName(QStringLiteral("firstRunHint"));
    m_hint->setWordWrap(true);
    m_hint->setVisible(m_firstRun);
    m_demo = new QPushButton(tr("Try the Demo Classroom"));
    m_demo->setObjectName(QStringLiteral("startDemo"));
    m_demo->setToolTip(tr("Starts a room server with a demo classroom on this computer and signs you in."));
    // Hidden until offerDemo() decides the demo applies.
    m_demo->setVisible(false);
    connect(m_demo, &QPushButton::clicked, this, [this] {
        // Disabled so a second click cannot request the demo again; only demoFailed() enables it
        // again.
        m_demo->setEnabled(false);
        m_hint->setText(tr("Starting the demo classroom on this computer..."));
        m_hint->setVisible(true);
        emit demoRequested();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addWidget(m_demo, 0, Qt::AlignLeft);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

LoginFormResult TfrmLogin::values() const {
    return {m_server->currentText(), m_user->text(), m_password->text()};
}

void TfrmLogin::setServerText(const QString& text) {
    m_server->setEditText(text);
}

void TfrmLogin::offerDemo() {
    // Example: a stored user with server localhost still gets the button, without the first-run
    // sentence, while a stored user with a remote server gets nothing.
    if (!m_firstRun && !m_localServer)
        return;
    if (m_firstRun)
        m_hint->setText(m_hint->text() + u' ' + tr("To look around first, try the demo classroom on this computer."));
    m_demo->setVisible(true);
}

void TfrmLogin::signInWith(const LoginFormResult& signIn) {
    m_user->setText(signIn.userName);
    m_password->setText(signIn.password);
    m_server->setEditText(signIn.serverText);
    // Accepting right after filling the fields makes values() return the demo account to whoever
    // opened the dialog.
    accept();
}

void TfrmLogin::demoFailed(const QString& why) {
    m_hint->setText(why);
    m_hint->setVisible(true);
    m_demo->setEnabled(true);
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
