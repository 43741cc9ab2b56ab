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

namespace {

// The three main views, in the room server's numbering.
struct MainViewInfo {
    const char* caption;
    const char* feature; ///< as the reason of an unavailable view names it
    MainAction action;
};
constexpr MainViewInfo kMainViews[kMainViewCount] = {
    {QT_TRANSLATE_NOOP("app::TfAuloraMain", "Whiteboard"), QT_TRANSLATE_NOOP("app::TfAuloraMain", "The whiteboard"),
     MainAction::WhiteboardView},
    {QT_TRANSLATE_NOOP("app::TfAuloraMain", "Guided Web Browser"),
     QT_TRANSLATE_NOOP("app::TfAuloraMain", "The synchronized web browser"), MainAction::BrowserView},
    {QT_TRANSLATE_NOOP("app::TfAuloraMain", "Desktop Sharing"),
     QT_TRANSLATE_NOOP("app::TfAuloraMain", "Desktop sharing"), MainAction::SharingView},
};

const MainViewInfo* mainViewInfo(int view) {
    return view >= 0 && view < kMainViewCount ? &kMainViews[view] : nullptr;
}

} // namespace

QString mainViewCaption(int view) {
    const MainViewInfo* info = mainViewInfo(view);
    return info ? TfAuloraMain::tr(info->caption) : QString();
}

QString mainViewFeature(int view) {
    const MainViewInfo* info = mainViewInfo(view);
    return info ? TfAuloraMain::tr(info->feature) : QString();
}

QAction* TfAuloraMain::viewAction(int view) const {
    const MainViewInfo* info = mainViewInfo(view);
    return info ? action(info->action) : nullptr;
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
    m_leaveFullScreen->setEnabled(on);
    action(MainAction::FullScreen)->setText(on ? tr("Normal View") : tr("Full Screen"));
    if (on) {
        m_wasMaximized = isMaximized();
        showFullScreen();
        // Nothing on screen says how to get back, so say it for a moment.
        m_fullScreenHint->adjustSize();
        m_fullScreenHint->move((width() - m_fullScreenHint->width()) / 2, 16);
        m_fullScreenHint->show();
        m_fullScreenHint->raise();
        m_fullScreenHintTimer.start();
        return;
    }
    m_fullScreenHint->hide();
    if (m_wasMaximized)
        showMaximized();
    else
        showNormal();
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
        ::ui::messageBox(tr("Your screen resolution is less than 1024x768. Some of the text labels and "
                            "graphics may not appear in full."),
                         protocol::BoxKind::Warning, protocol::OK, this);
    else if (qRound(screen->logicalDotsPerInch()) != 96)
        ::ui::messageBox(tr("Your screen DPI setting is not 96 dots per inch. Some of the text labels "
                            "and graphics may not appear correctly."),
                         protocol::BoxKind::Warning, protocol::OK, this);
}

} // namespace app
