/*
 * Builds the main session window. A horizontal splitter holds a left column and a room area. The
 * column has the participants panel and a navigation pane in a vertical splitter above an audio
 * panel. The room area has a header bar over a stack with one holder per main view, and a status
 * bar sits below. Construction lays out placeholders only. attach then connects a protocol::TDM
 * whose signals drive texts, visibility and timers, and whose settings give splitter sizes, speed
 * and theme. The setParticipantList, setChatPanel, setNotesList, setViewWidget and setRecorderTool
 * methods embed real widgets later. The first show defers firstShowing to the event loop, and
 * closeEvent may ask before closing.
 */
#include "session/ui/MainWindow.h"

#include "chat/ui/ChatPanel.h"
#include "chat/ui/NotesList.h"
#include "protocol/TDM.h"
#include "session/ParticipantModel.h"
#include "session/ui/AudioPanel.h"
#include "session/ui/ImageList.h"
#include "session/ui/MainIcons.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/Themes.h"
#include "session/ui/UserListWindow.h"
#include "ui/MessageBox.h"
#include "ui/NavigationPane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace session::ui {
namespace {

// The paneRole property lets the theme style sheet pick out header labels by property rather than
// by type.
QLabel* headerLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("paneRole", QStringLiteral("header"));
    return label;
}

// Panes paint the theme's background only with a styled background.
QWidget* pane(const char* role, QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    w->setProperty("paneRole", QString::fromLatin1(role));
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

// For an index not in the list, pixmap returns null pixmaps, so the icon gets no usable image.
QIcon sessionIcon(const TImageList& list, int index) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(list.pixmap(index, ratio));
    return icon;
}

// A page the session has not filled yet: the view's caption, quietly.
QWidget* placeholderView(int view) {
    // The object name matters: setViewWidget deletes only widgets named viewPlaceholder and keeps
    // any others.
    auto* label = new QLabel(mainViewCaption(view));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("viewPlaceholder"));
    label->setStyleSheet(QStringLiteral("QLabel#viewPlaceholder { background: palette(base); color: palette(mid); }"));
    return label;
}

// A steady clock is monotonic, so session times are not disturbed by wall-clock changes. It is the
// default source for m_clock, and setClock can replace it.
qint64 steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Makes a window a borderless child that fills its holder.
void embed(QWidget* child, QWidget* holder) {
    // Resetting the flags turns a widget built as a top-level window into an ordinary child. The
    // holder must already have a layout.
    child->setWindowFlags(Qt::Widget);
    child->setParent(holder);
    holder->layout()->addWidget(child);
    // Reparenting hides a widget in Qt, so it has to be shown again.
    child->show();
}

} // namespace

// The build methods call action(), so m_actions must exist before the constructor body runs.
TfAuloraMain::TfAuloraMain(QWidget* parent)
    : QMainWindow(parent), m_actions(new TMainActions(*this)), m_clock(steadyClockMs) {
    setWindowTitle(QStringLiteral("Aulora Live Virtual Room"));
    resize(1024, 720);

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(4);
    // The column is added first, so it is index 0 and the room area index 1. The stretch factors
    // and applySplitterSizes rely on this order.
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
    // This connect needs m_boardLoading, so it must follow buildRoomArea. The label is cleared 3
    // seconds after the timer is started.
    connect(&m_boardLoadedTimer, &QTimer::timeout, m_boardLoading, &QLabel::clear);
    // Moving either splitter stores both sizes in the settings.
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, &TfAuloraMain::storeSplitterSizes);
    connect(m_leftSplitter, &QSplitter::splitterMoved, this, &TfAuloraMain::storeSplitterSizes);
    connectActions();
    // Theme and view are set only after every widget they touch is built. applyTheme reaches the
    // headers, the audio panel and the counters row.
    applyTheme(kThemeStandard);
    setMainView(kViewWhiteboard);
}

TfAuloraMain::~TfAuloraMain() = default;

QWidget* TfAuloraMain::buildLeftColumn() {
    m_leftColumn = new QWidget;
    m_leftColumn->setObjectName(QStringLiteral("leftColumn"));
    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->setObjectName(QStringLiteral("leftSplitter"));
    m_leftSplitter->setChildrenCollapsible(false);
    m_leftSplitter->setHandleWidth(4);
    // The participants panel is index 0 of the vertical splitter, so applySplitterSizes sets its
    // height from Room_MidSplitter.
    m_leftSplitter->addWidget(buildParticipantsPanel());
    m_navigation = new ::ui::TNavigationPane;
    m_navigation->setObjectName(QStringLiteral("navigationPane"));
    m_navigation->setAttribute(Qt::WA_StyledBackground);
    m_navigation->addPage(QStringLiteral("Text Chat"), mainicons::chatPage());
    m_navigation->addPage(QStringLiteral("Notes and Questions"), mainicons::notesPage());
    m_leftSplitter->addWidget(m_navigation);
    // The participants keep their height; the chat takes what the column gains.
    m_leftSplitter->setStretchFactor(0, 0);
    m_leftSplitter->setStretchFactor(1, 1);
    // The audio panel sits below the splitter, outside it. The layout gives the splitter stretch
    // 1, so extra height goes there and the audio panel keeps its size hint.
    m_audioPanel = new TAudioPanel(action(MainAction::Speak), action(MainAction::ReconnectAudio));
    m_audioPanel->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(m_leftColumn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_leftSplitter, 1);
    layout->addWidget(m_audioPanel);
    return m_leftColumn;
}

QWidget* TfAuloraMain::buildParticipantsPanel() {
    QWidget* panel = pane("pane");
    panel->setObjectName(QStringLiteral("participantsPanel"));
    m_participantsHeader = headerLabel(QStringLiteral(" Participants [0]"), "participantsHeader", panel);

    // The list is local. The icons hold their own pixmaps, which Qt shares implicitly, so dropping
    // the list when the method returns leaves them intact.
    TImageList images;
    addSessionIcons(images);
    auto* motions = new QToolBar(panel);
    motions->setObjectName(QStringLiteral("motionBar"));
    motions->setIconSize(QSize(16, 16));
    const std::pair<MainAction, int> motionIcons[] = {
        {MainAction::RaiseHand, images::kHand},
        {MainAction::Applause, images::kClap},
        {MainAction::Smile, images::kSmile},
        {MainAction::PositiveAnswer, images::kPositive},
        {MainAction::NegativeAnswer, images::kNegative},
    };
    for (const auto& [which, index] : motionIcons) {
        action(which)->setIcon(sessionIcon(images, index));
        motions->addAction(action(which));
    }
    // Clearing motions reuses the content-received image.
    action(MainAction::ClearMotions)->setIcon(sessionIcon(images, images::kContentReceived));
    motions->addAction(action(MainAction::ClearMotions));
    // The expanding spacer pushes the step-out button to the far end of the toolbar.
    auto* spacer = new QWidget(motions);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    motions->addWidget(spacer);
    auto* stepOut = new QToolButton(motions);
    stepOut->setObjectName(QStringLiteral("stepOutButton"));
    stepOut->setDefaultAction(action(MainAction::StepOut));
    stepOut->setToolButtonStyle(Qt::ToolButtonTextOnly);
    motions->addWidget(stepOut);

    m_participantsHolder = new QWidget(panel);
    m_participantsHolder->setObjectName(QStringLiteral("participantsHolder"));
    auto* holder = new QVBoxLayout(m_participantsHolder);
    holder->setContentsMargins(0, 0, 0, 0);

    QWidget* counters = pane("counters", panel);
    counters->setObjectName(QStringLiteral("motionCounters"));
    m_countersRow = counters;
    auto* row = new QHBoxLayout(counters);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    const char* captions[] = {"Raised Hands:", "YES:", "NO:"};
    // captions holds three entries, so this loop relies on m_counters holding at most three.
    // shownCounters reads indexes 0 to 2.
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        // Spacing goes between caption/value pairs, not before the first one.
        if (i > 0)
            row->addSpacing(14);
        row->addWidget(new QLabel(QString::fromLatin1(captions[i]), counters));
        m_counters[i] = new QLabel(QStringLiteral("0"), counters);
        m_counters[i]->setProperty("counter", QStringLiteral("value"));
        row->addWidget(m_counters[i]);
    }
    row->addStretch(1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_participantsHeader);
    layout->addWidget(motions);
    // Stretch 1 gives the participant list all spare height. Header, toolbar and counters keep
    // their hints.
    layout->addWidget(m_participantsHolder, 1);
    layout->addWidget(counters);
    return panel;
}

QWidget* TfAuloraMain::buildRoomArea() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("roomArea"));
    QWidget* header = pane("header", area);
    header->setObjectName(QStringLiteral("viewHeaderBar"));
    m_viewHeader = new QLabel(header);
    m_viewHeader->setObjectName(QStringLiteral("viewHeader"));
    m_boardLoading = new QLabel(header);
    m_boardLoading->setObjectName(QStringLiteral("boardLoading"));
    m_recorderHost = new QWidget(header);
    m_recorderHost->setObjectName(QStringLiteral("recorderTool"));
    auto* recorder = new QHBoxLayout(m_recorderHost);
    recorder->setContentsMargins(0, 0, 0, 0);
    m_recorderHost->hide();
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(10, 5, 8, 5);
    bar->addWidget(m_viewHeader);
    bar->addStretch(1);
    bar->addWidget(m_boardLoading);
    bar->addWidget(m_recorderHost);

    m_views = new QStackedWidget(area);
    m_views->setObjectName(QStringLiteral("mainViews"));
    // The holder index equals the view number, so setCurrentIndex(view) and m_views->widget(view)
    // map straight to views.
    for (int view = 0; view < kMainViewCount; ++view) {
        auto* holder = new QWidget;
        (new QVBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
        holder->layout()->addWidget(placeholderView(view));
        m_views->addWidget(holder);
    }
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_views, 1);
    return area;
}

void TfAuloraMain::buildStatusBar() {
    m_serverPanel = new QLabel;
    m_serverPanel->setObjectName(QStringLiteral("serverPanel"));
    m_roomPanel = new QLabel;
    m_roomPanel->setObjectName(QStringLiteral("roomPanel"));
    m_resetConnection = new QPushButton(QStringLiteral("Reset Connection"));
    m_resetConnection->setObjectName(QStringLiteral("resetConnection"));
    m_resetConnection->setVisible(false);
    // With stretch 1 and 2, the room panel gets twice the spare width of the server panel.
    statusBar()->addWidget(m_serverPanel, 1);
    statusBar()->addWidget(m_roomPanel, 2);
    statusBar()->addPermanentWidget(m_resetConnection);
    // The button triggers the Reconnect action, so it goes through askToReconnect and its
    // confirmation like the menu item does.
    connect(m_resetConnection, &QPushButton::clicked, action(MainAction::Reconnect), &QAction::trigger);
}

void TfAuloraMain::connectActions() {
    connect(action(MainAction::FullScreen), &QAction::triggered, this, [this] { setFullScreen(!m_fullScreen); });
    connect(action(MainAction::Reconnect), &QAction::triggered, this, &TfAuloraMain::askToReconnect);
    connect(action(MainAction::Exit), &QAction::triggered, this, &QWidget::close);
    const std::pair<MainAction, int> views[] = {{MainAction::WhiteboardView, kViewWhiteboard},
                                                {MainAction::BrowserView, kViewBrowser},
                                                {MainAction::SharingView, kViewSharing}};
    for (const auto& [which, view] : views)
        connect(action(which), &QAction::triggered, this, [this, view = view] {
            setMainView(view);
            // mainViewChosen fires only for a choice made through these actions. setMainView's own
            // mainViewChanged fires for any change.
            emit mainViewChosen(view);
        });
    connect(m_actions, &TMainActions::speedChosen, this, &TfAuloraMain::chooseConnectionSpeed);
    connect(m_actions, &TMainActions::themeChosen, this, &TfAuloraMain::chooseTheme);
}

void TfAuloraMain::attach(protocol::TDM& tdm) {
    // The other methods that read m_tdm check it for null, so before attach they do nothing or
    // fall back to defaults.
    m_tdm = &tdm;
    connectHub();
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, &TfAuloraMain::handleWindowMessage);
    for (MainAction which : {MainAction::Reconnect, MainAction::ReconnectAudio})
        action(which)->setEnabled(!tdm.playback());
    m_actions->checkSpeed(tdm.settings().ConnectionSpeedBytesPerSec);
    m_actions->checkTheme(tdm.settings().ColorTheme);
    // Called again in firstShowing once the window has its real size. The max() in
    // applySplitterSizes copes with a splitter that still has no width.
    applySplitterSizes();
}

void TfAuloraMain::connectHub() {
    protocol::TDM& tdm = *m_tdm;
    connect(&tdm, &protocol::TDM::serverPanelChanged, m_serverPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::roomPanelChanged, m_roomPanel, &QLabel::setText);
    connect(&tdm, &protocol::TDM::titleChanged, this, &QWidget::setWindowTitle);
    connect(&tdm, &protocol::TDM::resetConnectionVisible, m_resetConnection, &QWidget::setVisible);
    connect(&tdm, &protocol::TDM::sessionStarted, this, &TfAuloraMain::startSessionClock);
    // Leaving the room stops the session clock. Entering does not restart it; sessionStarted does
    // that.
    connect(&tdm, &protocol::TDM::roomEnteredChanged, this, [this](bool entered) {
        if (!entered)
            m_tmrSessionTime.stop();
    });
    connect(&tdm, &protocol::TDM::bringToFront, this, [this] {
        raise();
        activateWindow();
    });
    // ask true goes through closeEvent and its question. false sets m_closeWithoutAsking first, so
    // the question is skipped.
    connect(&tdm, &protocol::TDM::closeRequested, this, [this](bool ask) {
        if (ask)
            close();
        else
            closeSilently();
    });
    // qOverload picks update() without arguments among QWidget's overloads.
    connect(&tdm, &protocol::TDM::refreshRequested, this, qOverload<>(&QWidget::update));
    connect(&tdm, &protocol::TDM::moderatorOnlyActions, action(MainAction::ClearMotions), &QAction::setVisible);
    connect(&tdm, &protocol::TDM::recorderToolVisible, m_recorderHost, &QWidget::setVisible);
    // The reminder is single-shot: enabling it starts, or restarts, a countdown of
    // kRecordingReminderMs that ends in askToRecord.
    connect(&tdm, &protocol::TDM::recordingReminderEnabled, this, [this](bool enabled) {
        if (enabled)
            m_tmrRecReminder.start();
        else
            m_tmrRecReminder.stop();
    });
}

void TfAuloraMain::setParticipantList(TfrmUserList* list, TParticipantModel* model) {
    // The model may be null, and then updateParticipantsHeader leaves the header text as it is.
    m_model = model;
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
        m_navigation->setCurrentPage(separate ? kNotesPage : kChatPage);
    });
}

void TfAuloraMain::setNotesList(chat::ui::TNotesList* list) {
    m_notesList = list;
    if (list)
        m_navigation->setPageWidget(kNotesPage, list);
}

// An out-of-range view or a null widget is ignored.
void TfAuloraMain::setViewWidget(int view, QWidget* widget) {
    QWidget* holder = m_views->widget(view);
    if (!holder || !widget)
        return;
    // Every item is taken out of the holder's layout. A placeholder is deleted. A widget set
    // earlier is only hidden and stays a child of the holder. Deleting the layout item does not
    // delete its widget.
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old->objectName() == u"viewPlaceholder")
            old->deleteLater();
        else if (old)
            old->hide();
        delete item;
    }
    embed(widget, holder);
}

void TfAuloraMain::setRecorderTool(QWidget* tool) {
    // The recorder host stays hidden until recorderToolVisible shows it, and firstShowing hides it
    // again.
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
    // isHidden reads the widget's own flag, so the answer holds even while the window itself is
    // not shown, where isVisible would be false.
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

bool TfAuloraMain::chatPageVisible() const {
    // In full screen the left column is hidden, so the chat page does not count as visible even if
    // it is selected.
    return !m_fullScreen && m_navigation->currentPage() == kChatPage;
}

// Out-of-range views are ignored. The header is reset to the caption on every call, but
// mainViewChanged is emitted only when the view changes, with the previous view as second
// argument.
void TfAuloraMain::setMainView(int view) {
    if (view < 0 || view >= kMainViewCount)
        return;
    const int previous = m_mainView;
    m_mainView = view;
    m_viewHeader->setText(mainViewCaption(view));
    m_views->setCurrentIndex(view);
    if (previous != view)
        emit mainViewChanged(view, previous);
}

void TfAuloraMain::setViewHeader(int view, const QString& text) {
    // Text for a view that is not current is dropped. The next setMainView shows that view's plain
    // caption.
    if (view == m_mainView)
        m_viewHeader->setText(text);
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

// Example: with Room_LeftSplitter 250 and a splitter still 0 wide, width = max(0, 450) = 450 and
// the sizes are {250, 200}. The room area always gets at least 200 and the chat pane at least 100.
void TfAuloraMain::applySplitterSizes() {
    if (!m_tdm)
        return;
    const protocol::Settings& s = m_tdm->settings();
    const int width = std::max(m_mainSplitter->width(), s.Room_LeftSplitter + 200);
    const int height = std::max(m_leftSplitter->height(), s.Room_MidSplitter + 100);
    m_mainSplitter->setSizes({s.Room_LeftSplitter, width - s.Room_LeftSplitter});
    m_leftSplitter->setSizes({s.Room_MidSplitter, height - s.Room_MidSplitter});
}

// Kept in the settings, which are written at shutdown.
void TfAuloraMain::storeSplitterSizes() {
    // In full screen the left column is hidden, so the sizes the splitters report are not the ones
    // to keep.
    if (!m_tdm || m_fullScreen)
        return;
    protocol::Settings& s = m_tdm->settings();
    // value(0, fallback) keeps the stored setting when the splitter reports no sizes.
    s.Room_LeftSplitter = m_mainSplitter->sizes().value(0, s.Room_LeftSplitter);
    s.Room_MidSplitter = m_leftSplitter->sizes().value(0, s.Room_MidSplitter);
}

// Updates the in-memory setting, applies the speed, and writes this one key to the store straight
// away.
void TfAuloraMain::chooseConnectionSpeed(int bytesPerSec) {
    if (!m_tdm)
        return;
    m_tdm->settings().ConnectionSpeedBytesPerSec = bytesPerSec;
    m_tdm->applyConnectionSpeed(bytesPerSec, true);
    protocol::writeSettingNow(m_tdm->store(), QStringLiteral("ConnectionSpeedBytesPerSec"), bytesPerSec);
}

void TfAuloraMain::chooseTheme(int theme) {
    // The theme is applied even without a hub. Only saving needs one, and saving writes the whole
    // settings.
    applyTheme(theme);
    if (!m_tdm)
        return;
    m_tdm->settings().ColorTheme = theme;
    protocol::saveSettings(m_tdm->store(), m_tdm->settings());
}

void TfAuloraMain::applyTheme(int theme) {
    // m_theme holds the resolved theme, while the menu check mark follows the theme the caller
    // asked for.
    m_theme = effectiveTheme(theme);
    m_actions->checkTheme(theme);
    centralWidget()->setStyleSheet(themeStyleSheet(m_theme));
    // The sheet leaves fonts alone; set them again after every change.
    const PaneFonts fonts = paneFonts(QApplication::font());
    m_participantsHeader->setFont(fonts.header);
    m_audioPanel->header()->setFont(fonts.header);
    m_viewHeader->setFont(fonts.viewTitle);
    m_navigation->setPaneFonts(fonts.header, fonts.navigation);
    m_countersRow->setFont(fonts.divider);
}

void TfAuloraMain::askToReconnect() {
    if (!m_tdm || m_tdm->playback())
        return;
    // The session reconnects only on Yes.
    if (::ui::messageBox(QStringLiteral("Do you want to reconnect to the session?"), protocol::BoxKind::Confirmation,
                         protocol::Yes | protocol::No, this) == protocol::Yes)
        m_tdm->reconnect();
}

void TfAuloraMain::askToRecord() {
    if (::ui::messageBox(QStringLiteral("This is a reminder to record the live session \r\nif you have not already "
                                        "started a recorder.\r\n\r\nDo you want to start recording the live "
                                        "session now?"),
                         protocol::BoxKind::Confirmation, protocol::Yes | protocol::No, this) == protocol::Yes)
        emit recordingRequested();
}

void TfAuloraMain::setFullScreen(bool on) {
    // A repeated request does nothing, so the frame saved on entry is not overwritten.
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
    // On the way back, the window is placed to fill the work area, using the frame measured before
    // going full screen.
    coverWorkArea(m_normalFrame);
}

void TfAuloraMain::floatWindow(QWidget* window, bool keepOwnBorder) {
    if (!window)
        return;
    // keepOwnBorder selects an ordinary window frame, otherwise a tool window. Either way the
    // window stays on top.
    const Qt::WindowFlags border = keepOwnBorder ? Qt::Window : Qt::Tool;
    // Detaching makes it a top-level window. setParent hides it, so it is shown and raised again.
    window->setParent(nullptr);
    window->setWindowFlags(border | Qt::WindowStaysOnTopHint);
    window->show();
    window->raise();
}

void TfAuloraMain::closeSilently() {
    // The flag makes closeEvent skip the exit question.
    m_closeWithoutAsking = true;
    close();
}

void TfAuloraMain::warnAboutScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The height check comes first. A screen under 768 high gets that warning only, and its DPI is
    // not checked.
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
    // Example: geometry at (8, 31) inside a frame at (0, 0) gives left 8 and top 31. Right and
    // bottom are the gaps between the outer and inner right and bottom edges.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame lies outside the window's geometry: the work area is covered with the frame included.
void TfAuloraMain::coverWorkArea(const QMargins& frame) {
    // Example: available geometry 1920x1040 at the origin with margins 8, 31, 8, 8 gives a
    // geometry of 1904x1001 at (8, 31), so the frame plus the client area fill the work area.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry().marginsRemoved(frame));
}

// Splitter sizes are applied after the window is fitted to the work area, so they use the real
// widths. The chat page is requested through the hub before the whiteboard view is chosen and
// firstShown is emitted.
void TfAuloraMain::firstShowing() {
    warnAboutScreen();
    updateCounters();
    m_actions->checkSpeed(m_tdm ? m_tdm->settings().ConnectionSpeedBytesPerSec : protocol::kDefaultConnectionSpeed);
    applyTheme(m_tdm ? m_tdm->settings().ColorTheme : kThemeStandard);
    coverWorkArea(frameMargins());
    applySplitterSizes();
    raise();
    activateWindow();
    m_recorderHost->hide();
    if (m_tdm)
        m_tdm->post(protocol::WM::ShowChatPage, 0, 0);
    setMainView(kViewWhiteboard);
    emit firstShown();
}

void TfAuloraMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen, so the boxes and the login form have their parent.
    QTimer::singleShot(0, this, &TfAuloraMain::firstShowing);
}

void TfAuloraMain::closeEvent(QCloseEvent* event) {
    // The exit question is asked only when the room has been entered and no silent close was
    // requested. Any answer other than Yes cancels the close.
    if (!m_closeWithoutAsking && m_tdm && m_tdm->roomEntered() &&
        ::ui::messageBox(QStringLiteral("Do you want to exit current live session?"), protocol::BoxKind::Confirmation,
                         protocol::Yes | protocol::No, this) != protocol::Yes) {
        event->ignore();
        return;
    }
    m_tmrSessionTime.stop();
    m_tmrRecReminder.stop();
    // The hook is optional and called only when it is set.
    if (m_tdm && m_tdm->hooks().closeVideoWindows)
        m_tdm->hooks().closeVideoWindows();
    event->accept();
}

} // namespace session::ui
