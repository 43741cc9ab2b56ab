#include "session/ui/MainWindow.h"

#include "protocol/TDM.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

namespace session::ui {

TfAuloraMain::TfAuloraMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Aulora Live Virtual Room"));
    resize(1024, 720);
    m_messages = new QTextEdit;
    m_messages->setReadOnly(true);
    setCentralWidget(m_messages);

    m_serverPanel = new QLabel;
    m_serverPanel->setObjectName(QStringLiteral("serverPanel"));
    m_roomPanel = new QLabel;
    m_roomPanel->setObjectName(QStringLiteral("roomPanel"));
    m_resetConnection = new QPushButton(QStringLiteral("Reset Connection"));
    m_resetConnection->setObjectName(QStringLiteral("resetConnection"));
    m_resetConnection->setVisible(false);
    statusBar()->addWidget(m_serverPanel, 1);
    statusBar()->addWidget(m_roomPanel, 2);
    statusBar()->addPermanentWidget(m_resetConnection);
}

void TfAuloraMain::attach(protocol::TDM& tdm) {
    m_tdm = &tdm;
    connect(&tdm, &protocol::TDM::serverPanelChanged, m_serverPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::roomPanelChanged, m_roomPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::titleChanged, this, &QWidget::setWindowTitle);
    connect(&tdm, &protocol::TDM::resetConnectionVisible, m_resetConnection, &QWidget::setVisible);
    connect(&tdm, &protocol::TDM::bringToFront, this, [this] {
        raise();
        activateWindow();
    });
    connect(&tdm, &protocol::TDM::closeRequested, this, [this](bool ask) {
        if (ask)
            close();
        else
            closeSilently();
    });
    connect(m_resetConnection, &QPushButton::clicked, this, [this] {
        if (::ui::messageBox(QStringLiteral("Do you want to reconnect to the session?"),
                             protocol::BoxKind::Confirmation, protocol::Yes | protocol::No, this) == protocol::Yes)
            m_tdm->reconnect();
    });
    tdm.hooks().addSystemChatLine = [this](const QString&, const QString& text, std::uint32_t colour) {
        addSystemLine(text, colour);
    };
}

void TfAuloraMain::addSystemLine(const QString& text, std::uint32_t colour) {
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    m_messages->setTextColor(c);
    m_messages->append(text);
}

QString TfAuloraMain::serverPanelText() const {
    return m_serverPanel->text();
}
QString TfAuloraMain::roomPanelText() const {
    return m_roomPanel->text();
}
bool TfAuloraMain::resetConnectionVisible() const {
    return !m_resetConnection->isHidden();
}

void TfAuloraMain::closeSilently() {
    m_closeWithoutAsking = true;
    close();
}

void TfAuloraMain::warnAboutScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    if (screen->geometry().height() < 768)
        ::ui::messageBox(QStringLiteral("Your screen resolution is less than 1024x768. Some of the text labels and "
                                        "graphics may not appear in full."),
                         protocol::BoxKind::Warning, protocol::OK, this);
    else if (qRound(screen->logicalDotsPerInch()) != 96)
        ::ui::messageBox(QStringLiteral("Your screen DPI setting is not 96 dots per inch. Some of the text labels "
                                        "and graphics may not appear correctly."),
                         protocol::BoxKind::Warning, protocol::OK, this);
}

void TfAuloraMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen, so the boxes and the login form have their parent.
    QTimer::singleShot(0, this, [this] {
        warnAboutScreen();
        emit firstShown();
    });
}

void TfAuloraMain::closeEvent(QCloseEvent* event) {
    if (!m_closeWithoutAsking && m_tdm && m_tdm->roomEntered() &&
        ::ui::messageBox(QStringLiteral("Do you want to exit current live session?"), protocol::BoxKind::Confirmation,
                         protocol::Yes | protocol::No, this) != protocol::Yes) {
        event->ignore();
        return;
    }
    if (m_tdm && m_tdm->hooks().closeVideoWindows)
        m_tdm->hooks().closeVideoWindows();
    event->accept();
}

} // namespace session::ui
