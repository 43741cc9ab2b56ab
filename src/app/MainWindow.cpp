/*
 * Builds the room window and connects it to the hub and to the windows of the subsystems. The
 * constructor lays out the splitters, timers and actions. attach() then connects the hub's signals
 * and queue and checks the stored speed and theme, and the set* methods embed each subsystem's
 * window. The first showEvent schedules firstShowing once, which emits firstShown. closeEvent asks
 * the exit question while a room is entered, unless closeSilently set the flag that skips it.
 */
#include "app/MainWindow.h"

#include "app/Themes.h"
#include "audio/ui/AudioPanel.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/NotesList.h"
#include "protocol/TDM.h"
#include "session/ParticipantModel.h"
#include "session/ui/UserListWindow.h"
#include "ui/MessageBox.h"
#include "ui/NavigationPane.h"
#include "ui/PendingFeature.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>

#include <chrono>

namespace app {
namespace {

// steady_clock is monotonic, so the session time is unaffected by changes to the wall clock;
// setClock can replace this default.
qint64 steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Makes a window a borderless child that fills its holder.
void embed(QWidget* child, QWidget* holder) {
    // Clearing the window flags before reparenting turns a top-level window into a plain child.
    // The holder must already have a layout, because layout() is used without a check.
    child->setWindowFlags(Qt::Widget);
    child->setParent(holder);
    holder->layout()->addWidget(child);
    child->show();
}

} // namespace

TfAuloraMain::TfAuloraMain(QWidget* parent)
    : QMainWindow(parent), m_actions(new TMainActions(*this)), m_clock(steadyClockMs) {
    setWindowTitle(QStringLiteral("Aulora Live Virtual Room"));
    resize(1024, 720);

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    // Neither side can be dragged down to zero width.
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(4);
    m_mainSplitter->addWidget(buildLeftColumn());
    m_mainSplitter->addWidget(buildRoomArea());
    // A wider window widens the room area; the column keeps the width the user gave it.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_mainSplitter);
    buildStatusBar();

    m_tmrSessionTime.setInterval(kSessionTimerMs);
    connect(&m_tmrSessionTime, &QTimer::timeout, this, &TfAuloraMain::refreshSessionTime);
    m_tmrRecReminder.setInterval(kRecordingReminderMs);
    m_tmrRecReminder.setSingleShot(true);
    connect(&m_tmrRecReminder, &QTimer::timeout, this, &TfAuloraMain::askToRecord);
    m_flashTimer.setSingleShot(true);
    m_boardLoadedTimer.setSingleShot(true);
    m_boardLoadedTimer.setInterval(3000);
    // m_boardLoading exists only because buildRoomArea ran above, so this connect must come after
    // it; the label clears 3 s after the timer is started.
    connect(&m_boardLoadedTimer, &QTimer::timeout, m_boardLoading, &QLabel::clear);
    // Both splitters exist only after the build calls above. A drag on either splitter stores the
    // sizes.
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, &TfAuloraMain::storeSplitterSizes);
    connect(m_leftSplitter, &QSplitter::splitterMoved, this, &TfAuloraMain::storeSplitterSizes);
    buildFullScreenControls();
    connectActions();
    // These are placeholders until attach() and firstShowing apply the stored theme.
    applyTheme(kThemeStandard);
    setMainView(kViewWhiteboard);
}

void TfAuloraMain::buildFullScreenControls() {
    // Esc leaves full screen; outside it Esc belongs to whatever has the focus.
    m_leaveFullScreen = new QAction(this);
    m_leaveFullScreen->setShortcut(Qt::Key_Escape);
    m_leaveFullScreen->setEnabled(false);
    addAction(m_leaveFullScreen);
    connect(m_leaveFullScreen, &QAction::triggered, this, [this] { setFullScreen(false); });
    m_fullScreenHint = new QLabel(tr("Full screen: press Esc, F11 or Ctrl+F1 to leave"), this);
    m_fullScreenHint->setObjectName(QStringLiteral("fullScreenHint"));
    m_fullScreenHint->setStyleSheet(QStringLiteral("QLabel#fullScreenHint { background: rgba(0, 0, 0, 170); color: "
                                                   "white; padding: 8px 14px; border-radius: 6px; }"));
    m_fullScreenHint->hide();
    m_fullScreenHintTimer.setSingleShot(true);
    m_fullScreenHintTimer.setInterval(kFullScreenHintMs);
    connect(&m_fullScreenHintTimer, &QTimer::timeout, m_fullScreenHint, &QWidget::hide);
    // Only the browser and sharing items start as unavailable; setViewWidget undoes this when
    // their window arrives.
    for (int view : {kViewBrowser, kViewSharing})
        ::ui::markUnavailable(viewAction(view), mainViewFeature(view));
}

TfAuloraMain::~TfAuloraMain() = default;

void TfAuloraMain::attach(protocol::TDM& tdm) {
    m_tdm = &tdm;
    connectHub();
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, &TfAuloraMain::handleWindowMessage);
    // In playback both reconnect commands stay disabled.
    for (MainAction which : {MainAction::Reconnect, MainAction::ReconnectAudio})
        action(which)->setEnabled(!tdm.playback());
    // Checks the items without emitting speedChosen or themeChosen, so loading settings does not
    // count as a user choice.
    m_actions->checkSpeed(tdm.settings().ConnectionSpeedBytesPerSec);
    m_actions->checkTheme(tdm.settings().ColorTheme);
    applySplitterSizes();
}

void TfAuloraMain::connectHub() {
    protocol::TDM& tdm = *m_tdm;
    connect(&tdm, &protocol::TDM::serverPanelChanged, m_serverPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::roomPanelChanged, m_roomPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::titleChanged, this, &QWidget::setWindowTitle);
    connect(&tdm, &protocol::TDM::resetConnectionVisible, m_resetConnection, &QWidget::setVisible);
    connect(&tdm, &protocol::TDM::sessionStarted, this, &TfAuloraMain::startSessionClock);
    // Leaving the room only stops the tick, so the room panel keeps its last text.
    connect(&tdm, &protocol::TDM::roomEnteredChanged, this, [this](bool entered) {
        if (!entered)
            m_tmrSessionTime.stop();
    });
    connect(&tdm, &protocol::TDM::bringToFront, this, [this] {
        raise();
        activateWindow();
    });
    // With ask set, close() runs closeEvent's exit question; without it, closeSilently skips the
    // question.
    connect(&tdm, &protocol::TDM::closeRequested, this, [this](bool ask) {
        if (ask)
            close();
        else
            closeSilently();
    });
    // qOverload<> selects the argument-less update() among QWidget's overloads.
    connect(&tdm, &protocol::TDM::refreshRequested, this, qOverload<>(&QWidget::update));
    connect(&tdm, &protocol::TDM::moderatorOnlyActions, action(MainAction::ClearMotions), &QAction::setVisible);
    connect(&tdm, &protocol::TDM::recorderToolVisible, m_recorderHost, &QWidget::setVisible);
    connect(&tdm, &protocol::TDM::recordingReminderEnabled, this, [this](bool enabled) {
        if (enabled)
            m_tmrRecReminder.start();
        else
            m_tmrRecReminder.stop();
    });
}

void TfAuloraMain::setParticipantList(session::ui::TfrmUserList* list, session::TParticipantModel* model) {
    m_model = model;
    // A null list still refreshes the header and counters; updateParticipantsHeader tolerates a
    // null model.
    if (list)
        embed(list, m_participantsHolder);
    updateParticipantsHeader();
    updateCounters();
}

void TfAuloraMain::setChatPanel(chat::ui::TChatPanel* panel) {
    m_chatPanel = panel;
    if (!panel)
        return;
    m_navigation->setPageWidget(kChatPage, panel);
    // While the chat sits in its own window the "Text Chat" page cannot be chosen.
    connect(panel, &chat::ui::TChatPanel::separateWindowChanged, this, [this](bool separate) {
        m_navigation->setPageEnabled(kChatPage, !separate);
        // When the chat moves to its own window, the notes page becomes current; when it returns,
        // the chat page does.
        m_navigation->setCurrentPage(separate ? kNotesPage : kChatPage);
    });
}

void TfAuloraMain::setNotesList(chat::ui::TNotesList* list) {
    m_notesList = list;
    if (list)
        m_navigation->setPageWidget(kNotesPage, list);
}

void TfAuloraMain::setViewWidget(int view, QWidget* widget) {
    QWidget* holder = m_views->widget(view);
    // QStackedWidget::widget returns null for an index outside the stack, so views other than 0..2
    // are ignored here.
    if (!holder || !widget)
        return;
    // Empties the holder. The placeholder is deleted later, and a replaced view window is only
    // hidden and keeps the holder as its parent. Deleting the item frees the layout item, not the
    // widget.
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old->objectName() == u"viewPlaceholder")
            old->deleteLater();
        else if (old)
            old->hide();
        delete item;
    }
    embed(widget, holder);
    // Undoes markUnavailable: the item is enabled, its tooltip becomes its caption, and the reason
    // is dropped from its status tip.
    if (QAction* a = viewAction(view)) {
        a->setEnabled(true);
        a->setToolTip(a->text());
        a->setStatusTip(QString());
    }
}

void TfAuloraMain::setRecorderTool(QWidget* tool) {
    if (tool)
        embed(tool, m_recorderHost);
}

void TfAuloraMain::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QAction* TfAuloraMain::action(MainAction which) const {
    return m_actions->action(which);
}

QMenu* TfAuloraMain::menu(MainMenu which) const {
    return m_actions->menu(which);
}

QAction* TfAuloraMain::speedAction(int bytesPerSec) const {
    return m_actions->speedAction(bytesPerSec);
}

QAction* TfAuloraMain::themeAction(int theme) const {
    return m_actions->themeAction(theme);
}

QString TfAuloraMain::viewHeaderText() const {
    return m_viewHeader->text();
}
QString TfAuloraMain::serverPanelText() const {
    return m_serverPanel->text();
}
QString TfAuloraMain::roomPanelText() const {
    return m_roomPanel->text();
}
bool TfAuloraMain::resetConnectionVisible() const {
    // isHidden reports the button's own state even while the window is not on screen, where
    // isVisible would read false.
    return !m_resetConnection->isHidden();
}
QString TfAuloraMain::participantsHeaderText() const {
    return m_participantsHeader->text();
}
TfAuloraMain::ShownCounters TfAuloraMain::shownCounters() const {
    return {m_counters[0]->text(), m_counters[1]->text(), m_counters[2]->text()};
}
QString TfAuloraMain::boardLoadingLabel() const {
    return m_boardLoading->text();
}

QRect TfAuloraMain::roomAreaRect() const {
    return QRect(m_views->mapToGlobal(QPoint(0, 0)), m_views->size());
}

bool TfAuloraMain::chatPageVisible() const {
    // Full screen hides the pane, so the chat page then counts as not visible whatever the current
    // page is.
    return !m_fullScreen && m_navigation->currentPage() == kChatPage;
}

void TfAuloraMain::setMicButton(int state) {
    m_audioPanel->setMicState(state);
}

void TfAuloraMain::setMicrophoneFailed(bool failed) {
    m_audioPanel->setMicrophoneFailed(failed);
}

void TfAuloraMain::updateParticipantsHeader() {
    if (m_model)
        m_participantsHeader->setText(m_model->participantsHeader());
}

void TfAuloraMain::closeSilently() {
    m_closeWithoutAsking = true;
    close();
}

void TfAuloraMain::firstShowing() {
    warnAboutScreen();
    updateCounters();
    // Without a hub, the default speed and the standard theme are used.
    m_actions->checkSpeed(m_tdm ? m_tdm->settings().ConnectionSpeedBytesPerSec : protocol::kDefaultConnectionSpeed);
    applyTheme(m_tdm ? m_tdm->settings().ColorTheme : kThemeStandard);
    // The window manager maximises the window with its title bar, wherever its panels are.
    showMaximized();
    // Applied again after maximising, since the window's size has changed.
    applySplitterSizes();
    raise();
    activateWindow();
    // Stays hidden until the hub's recorderToolVisible shows it.
    m_recorderHost->hide();
    // Posted through the hub's queue, so the chat page is chosen later by handleWindowMessage, not
    // here.
    if (m_tdm)
        m_tdm->post(protocol::WM::ShowChatPage, 0, 0);
    setMainView(kViewWhiteboard);
    // Emitted last, so the start-up sees the final view, theme and geometry.
    emit firstShown();
}

void TfAuloraMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first showEvent schedules firstShowing; later showings, such as a restore, skip it.
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen, so the boxes and the login form have their parent.
    QTimer::singleShot(0, this, &TfAuloraMain::firstShowing);
}

void TfAuloraMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Activation while the task-bar button flashes stops the flashing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isFlashing())
        setFlashing(false);
}

void TfAuloraMain::closeEvent(QCloseEvent* event) {
    // The question is asked only when the close was not silent, a hub is attached and a room is
    // entered. Any answer other than Yes ignores the event and keeps the window open.
    if (!m_closeWithoutAsking && m_tdm && m_tdm->roomEntered() &&
        ::ui::messageBox(tr("Do you want to exit current live session?"), protocol::BoxKind::Confirmation,
                         protocol::Yes | protocol::No, this) != protocol::Yes) {
        event->ignore();
        return;
    }
    // Stopping the timers here means no tick or recording reminder fires once the close is
    // accepted.
    m_tmrSessionTime.stop();
    m_tmrRecReminder.stop();
    // The hook is a std::function that may be empty, so it is checked before it is called.
    if (m_tdm && m_tdm->hooks().closeVideoWindows)
        m_tdm->hooks().closeVideoWindows();
    event->accept();
}

} // namespace app
