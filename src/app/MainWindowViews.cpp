// The main views under the room area's header, full screen and the window's place on the screen, and the windows
// that float beside the main window.

#include "app/MainWindow.h"

#include "chat/ui/ChatComposer.h"
#include "chat/ui/ChatPanel.h"
#include "ui/MessageBox.h"
#include "ui/NavigationPane.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace app {

QString mainViewCaption(int view) {
    switch (view) {
    case kViewWhiteboard:
        return QStringLiteral("Whiteboard");
    case kViewBrowser:
        return QStringLiteral("Guided Web Browser");
    case kViewSharing:
        return QStringLiteral("Desktop Sharing");
    default:
        return {};
    }
}

void TfAuloraMain::setMainView(int view) {
    if (view < 0 || view >= kMainViewCount)
        return;
    const int previous = m_mainView;
    m_mainView = view;
    // Choosing the view already shown (the room announcing it again) keeps its own title: a board's scale, a
    // sharer's name.
    if (previous != view || m_viewHeader->text().isEmpty())
        m_viewHeader->setText(mainViewCaption(view));
    m_views->setCurrentIndex(view);
    if (previous != view)
        emit mainViewChanged(view, previous);
}

void TfAuloraMain::setViewHeader(int view, const QString& text) {
    if (view == m_mainView)
        m_viewHeader->setText(text);
}

void TfAuloraMain::setFullScreen(bool on) {
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    // Hiding the column also hides the splitter's handle; the room area takes the whole width.
    m_leftColumn->setVisible(!on);
    menuBar()->setVisible(!on);
    statusBar()->setVisible(!on);
    action(MainAction::FullScreen)->setText(on ? QStringLiteral("Normal View") : QStringLiteral("Full Screen"));
    if (on) {
        // A full-screen window has no frame; remember the normal one for the way back.
        m_normalFrame = frameMargins();
        showFullScreen();
        return;
    }
    showNormal();
    coverWorkArea(m_normalFrame);
}

void TfAuloraMain::enterPlaybackLayout() {
    menuBar()->hide();
    statusBar()->hide();
    if (auto* motions = findChild<QWidget*>(QStringLiteral("motionBar")))
        motions->hide();
    m_navigation->setCurrentPage(kChatPage);
    // Nothing is sent in playback: the line entry would only swallow what is typed.
    if (m_chatPanel) {
        m_chatPanel->composer()->setEnabled(false);
        m_chatPanel->sendToButton()->setEnabled(false);
    }
    coverScreen();
}

void TfAuloraMain::setPlaybackFullScreen(bool on) {
    m_leftColumn->setVisible(!on);
    coverScreen();
}

void TfAuloraMain::coverScreen() {
    if (!(windowFlags() & Qt::FramelessWindowHint))
        setWindowFlag(Qt::FramelessWindowHint, true);
    if (const QScreen* screen = this->screen())
        setGeometry(screen->geometry());
    show();
}

void TfAuloraMain::floatWindow(QWidget* window, bool keepOwnBorder) {
    if (!window)
        return;
    const Qt::WindowFlags border = keepOwnBorder ? Qt::Window : Qt::Tool;
    window->setParent(nullptr);
    window->setWindowFlags(border | Qt::WindowStaysOnTopHint);
    window->show();
    window->raise();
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

QMargins TfAuloraMain::frameMargins() const {
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame lies outside the window's geometry: the work area is covered with the frame included.
void TfAuloraMain::coverWorkArea(const QMargins& frame) {
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry().marginsRemoved(frame));
}

} // namespace app
