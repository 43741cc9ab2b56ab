/*
 * Builds the main window's commands and menus: one QAction per MainAction from a caption table,
 * their shortcuts and first checked, hidden or disabled states, exclusive groups for list order,
 * connection speed and theme, and the six menus that place them. The speed and theme groups turn a
 * user's choice into speedChosen or themeChosen with the value stored in the item's data.
 * checkSpeed and checkTheme check an item from a stored value without emitting either signal. The
 * constructor runs buildActions before buildMenus, since the menus take their items from m_actions
 * and from the groups filled there.
 */
#include "app/MainActions.h"

#include "app/Themes.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace app {
namespace {

// Row of the caption table: the command, its caption and an optional hint, marked with
// QT_TRANSLATE_NOOP under the context app::TMainActions so that tr inside TMainActions finds their
// translations at runtime.
struct ActionText {
    MainAction action;
    const char* caption;
    const char* hint;
};

// Rows need not follow the enum's order, since each is stored at the index of its own action; a
// null hint leaves the tooltip and status tip at Qt's defaults.
constexpr ActionText kActionTexts[] = {
    {MainAction::Speak, QT_TRANSLATE_NOOP("app::TMainActions", "Speak"),
     QT_TRANSLATE_NOOP("app::TMainActions", "Toggle Microphone On / Off")},
    {MainAction::RaiseHand, QT_TRANSLATE_NOOP("app::TMainActions", "Raise Hand"), nullptr},
    {MainAction::Applause, QT_TRANSLATE_NOOP("app::TMainActions", "Applause"), nullptr},
    {MainAction::Smile, QT_TRANSLATE_NOOP("app::TMainActions", "Smile"), nullptr},
    {MainAction::PositiveAnswer, QT_TRANSLATE_NOOP("app::TMainActions", "Positive Answer (Yes)"), nullptr},
    {MainAction::NegativeAnswer, QT_TRANSLATE_NOOP("app::TMainActions", "Negative Answer (No)"), nullptr},
    {MainAction::RequestMicrophone, QT_TRANSLATE_NOOP("app::TMainActions", "Request a microphone"), nullptr},
    {MainAction::RequestWebCam, QT_TRANSLATE_NOOP("app::TMainActions", "Request a web camera"), nullptr},
    {MainAction::ClearMotions, QT_TRANSLATE_NOOP("app::TMainActions", "Clear Motions"), nullptr},
    {MainAction::StepOut, QT_TRANSLATE_NOOP("app::TMainActions", "Step Out"), nullptr},
    {MainAction::Reconnect, QT_TRANSLATE_NOOP("app::TMainActions", "Reconnect"), nullptr},
    {MainAction::ReconnectAudio, QT_TRANSLATE_NOOP("app::TMainActions", "Reconnect Audio"), nullptr},
    {MainAction::FullScreen, QT_TRANSLATE_NOOP("app::TMainActions", "Full Screen"), nullptr},
    {MainAction::WhiteboardView, QT_TRANSLATE_NOOP("app::TMainActions", "White Board View"), nullptr},
    {MainAction::BrowserView, QT_TRANSLATE_NOOP("app::TMainActions", "Synchronized Web Browser"), nullptr},
    {MainAction::SharingView, QT_TRANSLATE_NOOP("app::TMainActions", "Application Sharing View"), nullptr},
    {MainAction::ShareScreen, QT_TRANSLATE_NOOP("app::TMainActions", "Screen"),
     QT_TRANSLATE_NOOP("app::TMainActions", "Share your screen with the room")},
    {MainAction::Exit, QT_TRANSLATE_NOOP("app::TMainActions", "Exit"), nullptr},
    {MainAction::CheckConnectivity, QT_TRANSLATE_NOOP("app::TMainActions", "Check Users' Connectivity"), nullptr},
    {MainAction::BeepUsers, QT_TRANSLATE_NOOP("app::TMainActions", "Beep Users"), nullptr},
    {MainAction::Polling, QT_TRANSLATE_NOOP("app::TMainActions", "Polling"), nullptr},
    {MainAction::PollResults, QT_TRANSLATE_NOOP("app::TMainActions", "Show the latest poll results"), nullptr},
    {MainAction::BreakoutRooms, QT_TRANSLATE_NOOP("app::TMainActions", "Breakout Rooms..."), nullptr},
    {MainAction::ViewMyProfile, QT_TRANSLATE_NOOP("app::TMainActions", "View My Profile"), nullptr},
    {MainAction::SortModeratorsOnTop, QT_TRANSLATE_NOOP("app::TMainActions", "Moderators on Top"), nullptr},
    {MainAction::SortByName, QT_TRANSLATE_NOOP("app::TMainActions", "Sort by Name"), nullptr},
    {MainAction::SortByHandNumber, QT_TRANSLATE_NOOP("app::TMainActions", "Sort by Raised Hand Number"), nullptr},
    {MainAction::ExpandAll, QT_TRANSLATE_NOOP("app::TMainActions", "Expand All Entries"), nullptr},
    {MainAction::CollapseAll, QT_TRANSLATE_NOOP("app::TMainActions", "Collapse All Entries"), nullptr},
    {MainAction::ShowChat, QT_TRANSLATE_NOOP("app::TMainActions", "Text Chat"), nullptr},
    {MainAction::ShowNotes, QT_TRANSLATE_NOOP("app::TMainActions", "Notes and Questions"), nullptr},
    {MainAction::Webcam, QT_TRANSLATE_NOOP("app::TMainActions", "Webcam"),
     QT_TRANSLATE_NOOP("app::TMainActions", "Broadcast your web camera to the session")},
    {MainAction::ViewWebCam, QT_TRANSLATE_NOOP("app::TMainActions", "View Participant's Web Cam"), nullptr},
    {MainAction::VideoSettings, QT_TRANSLATE_NOOP("app::TMainActions", "Video Settings"), nullptr},
    {MainAction::FileTransfer, QT_TRANSLATE_NOOP("app::TMainActions", "File Transfer"), nullptr},
    {MainAction::ShareDocs, QT_TRANSLATE_NOOP("app::TMainActions", "Share Docs"),
     QT_TRANSLATE_NOOP("app::TMainActions", "Share Documents and Presentations")},
    {MainAction::WebLinks, QT_TRANSLATE_NOOP("app::TMainActions", "Web Links"), nullptr},
    {MainAction::WebTour, QT_TRANSLATE_NOOP("app::TMainActions", "Web Tour"),
     QT_TRANSLATE_NOOP("app::TMainActions", "Guided web tour with a synchronized web browser.")},
};
// An action added to the enum without a row here, or a row left for a removed action, changes the
// count and fails the build.
static_assert(std::size(kActionTexts) == kMainActionCount);

// Bytes per second used when a stored speed matches no offered item.
constexpr int kFallbackSpeed = 131072;

} // namespace

// Maps a stored speed to the value of an offered item: 65536 stays 65536 only if some entry of
// kConnectionSpeeds has that value, otherwise the result is kFallbackSpeed.
int connectionSpeedItem(int bytesPerSec) {
    const bool offered = std::any_of(kConnectionSpeeds.begin(), kConnectionSpeeds.end(),
                                     [&](const ConnectionSpeed& s) { return s.bytesPerSec == bytesPerSec; });
    return offered ? bytesPerSec : kFallbackSpeed;
}

// Both groups are children of this object, which is itself a child of the window, so Qt deletes
// them with the window.
TMainActions::TMainActions(QMainWindow& window)
    : QObject(&window), m_speeds(new QActionGroup(this)), m_themes(new QActionGroup(this)) {
    buildActions(window);
    buildMenus(window);
}

void TMainActions::buildActions(QMainWindow& window) {
    for (const ActionText& t : kActionTexts) {
        // Actions are children of the window and added to it, so their shortcuts can fire while
        // the window is active, not only from an open menu.
        auto* a = new QAction(tr(t.caption), &window);
        if (t.hint) {
            a->setToolTip(tr(t.hint));
            a->setStatusTip(tr(t.hint));
        }
        // Indexed by the enum value, so action() returns the right QAction whatever the table
        // order.
        m_actions[std::size_t(t.action)] = a;
        window.addAction(a);
    }
    QAction* speak = action(MainAction::Speak);
    speak->setCheckable(true);
    speak->setShortcut(Qt::Key_F3);
    // A held F3 must not toggle the microphone on and off.
    speak->setAutoRepeat(false);
    speak->setEnabled(false);

    QAction* stepOut = action(MainAction::StepOut);
    stepOut->setCheckable(true);
    // The caption names what the next press does: checked shows Step In, unchecked Step Out; the
    // action itself is the context object, so the connection goes when the action is deleted.
    connect(stepOut, &QAction::toggled, stepOut, [stepOut](bool pressed) {
        stepOut->setText(pressed ? QStringLiteral(QT_TRANSLATE_NOOP("app::TMainActions", "Step In"))
                                 : QStringLiteral(QT_TRANSLATE_NOOP("app::TMainActions", "Step Out")));
    });

    // Moderators' commands appear with the rights (and breakout rooms where the room has them).
    for (MainAction a : {MainAction::ClearMotions, MainAction::CheckConnectivity, MainAction::BeepUsers,
                         MainAction::Polling, MainAction::PollResults, MainAction::BreakoutRooms})
        action(a)->setVisible(false);
    action(MainAction::ShareScreen)->setEnabled(false);
    // The library commands work once the own rights are known.
    for (MainAction a : {MainAction::FileTransfer, MainAction::ShareDocs, MainAction::WebLinks, MainAction::WebTour})
        action(a)->setEnabled(false);
    action(MainAction::ShareDocs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Ctrl+F1 as always; F11 as every desktop program, and Esc leaves full screen (the window adds it while in it).
    action(MainAction::FullScreen)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F1), QKeySequence(Qt::Key_F11)});
    action(MainAction::FullScreen)->setAutoRepeat(false);
    // Pairs of action and key applied in one loop; setShortcut replaces an action's whole shortcut
    // list.
    const std::pair<MainAction, QKeySequence> keys[] = {
        {MainAction::WhiteboardView, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {MainAction::BrowserView, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {MainAction::SharingView, QKeySequence(Qt::CTRL | Qt::Key_3)},
        {MainAction::ShowChat, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {MainAction::ShowNotes, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {MainAction::RaiseHand, QKeySequence(Qt::CTRL | Qt::Key_H)},
    };
    for (const auto& [which, key] : keys)
        action(which)->setShortcut(key);
    // A held Ctrl+H raises the hand once instead of repeating.
    action(MainAction::RaiseHand)->setAutoRepeat(false);

    // The group is a child of this object and kept in no member; exclusivity alone ties the three
    // sort items, so checking one unchecks the other two.
    auto* order = new QActionGroup(this);
    order->setExclusive(true);
    for (MainAction which : {MainAction::SortModeratorsOnTop, MainAction::SortByName, MainAction::SortByHandNumber}) {
        action(which)->setCheckable(true);
        order->addAction(action(which));
    }

    // One checkable item per entry of kConnectionSpeeds, in table order, with its bytes per second
    // in data(); data() is what speedAction and the signal use, never the caption.
    m_speeds->setExclusive(true);
    for (const ConnectionSpeed& s : kConnectionSpeeds) {
        QAction* a = m_speeds->addAction(tr(s.caption));
        a->setCheckable(true);
        a->setData(s.bytesPerSec);
    }
    // triggered comes from the user or QAction::trigger, not from setChecked, so checkSpeed never
    // echoes back as speedChosen.
    connect(m_speeds, &QActionGroup::triggered, this, [this](QAction* a) { emit speedChosen(a->data().toInt()); });

    m_themes->setExclusive(true);
    // Themes are numbered from zero and added in that order, so the item at index n of m_themes
    // carries theme n, which themeAction relies on.
    for (int theme = 0; theme < kThemeCount; ++theme) {
        QAction* a = m_themes->addAction(themeCaption(theme));
        a->setCheckable(true);
        a->setData(theme);
    }
    connect(m_themes, &QActionGroup::triggered, this, [this](QAction* a) { emit themeChosen(a->data().toInt()); });
}

// Every action placed here was created in buildActions; the speed and theme submenus list the
// group items in the order they were added.
void TMainActions::buildMenus(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    file->addMenu(tr("Connection Speed"))->addActions(m_speeds->actions());
    file->addMenu(tr("Change Theme"))->addActions(m_themes->actions());
    file->addSeparator();
    file->addAction(action(MainAction::Reconnect));
    file->addSeparator();
    file->addAction(action(MainAction::Exit));

    QMenu* view = bar->addMenu(tr("&View"));
    view->addActions(
        {action(MainAction::WhiteboardView), action(MainAction::BrowserView), action(MainAction::SharingView)});
    view->addSeparator();
    view->addActions({action(MainAction::ShowChat), action(MainAction::ShowNotes)});
    view->addSeparator();
    view->addAction(action(MainAction::FullScreen));

    QMenu* session = bar->addMenu(tr("&Session"));
    session->addAction(action(MainAction::Speak));
    session->addSeparator();
    session->addActions({action(MainAction::RaiseHand), action(MainAction::Applause), action(MainAction::Smile),
                         action(MainAction::PositiveAnswer), action(MainAction::NegativeAnswer)});
    session->addSeparator();
    session->addActions({action(MainAction::RequestMicrophone), action(MainAction::RequestWebCam)});
    session->addSeparator();
    session->addAction(action(MainAction::ShareScreen));
    session->addSeparator();
    session->addActions({action(MainAction::ClearMotions), action(MainAction::StepOut)});
    session->addSeparator();
    session->addActions({action(MainAction::ShareDocs), action(MainAction::FileTransfer), action(MainAction::WebTour),
                         action(MainAction::WebLinks)});
    session->addSeparator();
    session->addActions({action(MainAction::CheckConnectivity), action(MainAction::BeepUsers),
                         action(MainAction::Polling), action(MainAction::PollResults)});

    QMenu* participants = bar->addMenu(tr("&Participants"));
    participants->addAction(action(MainAction::ViewMyProfile));
    participants->addSeparator();
    participants->addActions({action(MainAction::SortModeratorsOnTop), action(MainAction::SortByName),
                              action(MainAction::SortByHandNumber)});
    participants->addSeparator();
    participants->addActions({action(MainAction::ExpandAll), action(MainAction::CollapseAll)});
    participants->addSeparator();
    participants->addAction(action(MainAction::BreakoutRooms));

    QMenu* audio = bar->addMenu(tr("&Audio"));
    audio->addAction(action(MainAction::ReconnectAudio));

    QMenu* video = bar->addMenu(tr("V&ideo"));
    video->addActions({action(MainAction::Webcam), action(MainAction::ViewWebCam)});
    video->addSeparator();
    video->addAction(action(MainAction::VideoSettings));

    // m_menus holds the top-level menus in menu-bar order.
    m_menus = {file, view, session, participants, audio, video};
    // Items that wait for a feature say why in their tooltip.
    for (QMenu* menu : m_menus)
        menu->setToolTipsVisible(true);
}

// Linear search over the group's items by stored bytes per second; null when no item has that
// value.
QAction* TMainActions::speedAction(int bytesPerSec) const {
    for (QAction* a : m_speeds->actions())
        if (a->data().toInt() == bytesPerSec)
            return a;
    return nullptr;
}

// Index lookup relying on the items being added in theme order; a theme outside 0 to count minus
// one gives null.
QAction* TMainActions::themeAction(int theme) const {
    const QList<QAction*> items = m_themes->actions();
    return theme >= 0 && theme < items.size() ? items[theme] : nullptr;
}

// connectionSpeedItem first turns an unlisted speed into kFallbackSpeed, so a stored value
// matching no item checks the fallback item; setChecked inside the exclusive group unchecks the
// previous item without emitting speedChosen.
void TMainActions::checkSpeed(int bytesPerSec) {
    speedAction(connectionSpeedItem(bytesPerSec))->setChecked(true);
}

// Checks the item of effectiveTheme(theme); as with speeds, no themeChosen is emitted.
void TMainActions::checkTheme(int theme) {
    themeAction(effectiveTheme(theme))->setChecked(true);
}

} // namespace app
