// The window's panels, built once by the constructor, their look under each theme, and the splitter sizes kept
// in the settings.

#include "app/MainWindow.h"

#include "app/MainIcons.h"
#include "app/Themes.h"
#include "audio/ui/AudioPanel.h"
#include "protocol/TDM.h"
#include "session/UserNode.h"
#include "session/ui/ImageList.h"
#include "session/ui/SessionIcons.h"
#include "ui/NavigationPane.h"
#include "ui/PendingFeature.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

using session::ui::TImageList;
namespace images = session::images;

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

QIcon sessionIcon(const TImageList& list, int index) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(list.pixmap(index, ratio));
    return icon;
}

// A view whose feature this version lacks: a moderator may still switch the room to it, so say why it is empty.
QWidget* placeholderView(int view) {
    auto* label = new QLabel(::ui::unavailableReason(mainViewFeature(view)));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("viewPlaceholder"));
    label->setStyleSheet(QStringLiteral("QLabel#viewPlaceholder { background: palette(base); color: palette(mid); }"));
    return label;
}

} // namespace

QWidget* TfAuloraMain::buildLeftColumn() {
    m_leftColumn = new QWidget;
    m_leftColumn->setObjectName(QStringLiteral("leftColumn"));
    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->setObjectName(QStringLiteral("leftSplitter"));
    m_leftSplitter->setChildrenCollapsible(false);
    m_leftSplitter->setHandleWidth(4);
    m_leftSplitter->addWidget(buildParticipantsPanel());
    m_navigation = new ::ui::TNavigationPane;
    m_navigation->setObjectName(QStringLiteral("navigationPane"));
    m_navigation->setAttribute(Qt::WA_StyledBackground);
    m_navigation->addPage(tr("Text Chat"), mainicons::chatPage());
    m_navigation->addPage(tr("Notes and Questions"), mainicons::notesPage());
    m_leftSplitter->addWidget(m_navigation);
    // The participants keep their height; the chat takes what the column gains.
    m_leftSplitter->setStretchFactor(0, 0);
    m_leftSplitter->setStretchFactor(1, 1);
    m_audioPanel = new audio::ui::TAudioPanel(action(MainAction::Speak), action(MainAction::ReconnectAudio));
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
    m_participantsHeader = headerLabel(tr(" Participants [0]"), "participantsHeader", panel);

    TImageList images;
    session::ui::addSessionIcons(images);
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
    action(MainAction::ClearMotions)->setIcon(sessionIcon(images, images::kContentReceived));
    motions->addAction(action(MainAction::ClearMotions));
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
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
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
    m_resetConnection = new QPushButton(tr("Reset Connection"));
    m_resetConnection->setObjectName(QStringLiteral("resetConnection"));
    m_resetConnection->setVisible(false);
    statusBar()->addWidget(m_serverPanel, 1);
    statusBar()->addWidget(m_roomPanel, 2);
    statusBar()->addPermanentWidget(m_resetConnection);
    connect(m_resetConnection, &QPushButton::clicked, action(MainAction::Reconnect), &QAction::trigger);
}

void TfAuloraMain::applyTheme(int theme) {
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
    if (!m_tdm || m_fullScreen)
        return;
    protocol::Settings& s = m_tdm->settings();
    s.Room_LeftSplitter = m_mainSplitter->sizes().value(0, s.Room_LeftSplitter);
    s.Room_MidSplitter = m_leftSplitter->sizes().value(0, s.Room_MidSplitter);
}

} // namespace app
