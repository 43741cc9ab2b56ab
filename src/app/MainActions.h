#pragma once
// The main window's commands and menus. The window runs some of them itself (full screen, views, connection
// speed, theme, reconnect, exit); the session core connects the others (speak, motions, requests, step out,
// reconnect audio, the video windows) through TfAuloraMain::action. Main thread only.

#include <QObject>

#include <array>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

namespace app {

enum class MainAction : int {
    Speak,     ///< checkable, F3; the session sends code 6 or 7
    RaiseHand, ///< motions: code 117
    Applause,
    Smile,
    PositiveAnswer,
    NegativeAnswer,
    RequestMicrophone, ///< code 15, kind 8
    RequestWebCam,     ///< code 15, kind 9
    ClearMotions,      ///< moderators only (code 36)
    StepOut,           ///< checkable: pressed = away ("Step In")
    Reconnect,         ///< run by the window: question, then TDM::reconnect
    ReconnectAudio,    ///< also the "Audio Disconnected. Click to Reconnect." button
    FullScreen,        ///< Ctrl+F1, run by the window
    WhiteboardView,    ///< run by the window: switch the own view, then TfAuloraMain::mainViewChosen
    BrowserView,
    SharingView,
    ShareScreen,         ///< "Screen": the sharing session opens the "Share Screen" dialog
    Exit,                ///< closes the window, with the exit question
    CheckConnectivity,   ///< moderators: a ping everybody answers (code 63, then 55)
    BeepUsers,           ///< moderators: a beep everybody answers
    Polling,             ///< moderators: the poll dialog
    PollResults,         ///< moderators: the results window of the latest poll
    BreakoutRooms,       ///< moderators, where the room allows breakout rooms (code 140)
    Webcam,              ///< broadcast the own camera; enabled while it may and none runs
    ViewWebCam,          ///< watch the selected participant's camera
    VideoSettings,       ///< the video page of the settings
    ViewMyProfile,       ///< the own personal-information window (not in playback)
    SortModeratorsOnTop, ///< the participant list's orders: one of the three is checked
    SortByName,
    SortByHandNumber,
    ExpandAll,
    CollapseAll,
    ShowChat,     ///< keyboard: the "Text Chat" page
    ShowNotes,    ///< keyboard: the "Notes and Questions" page
    FileTransfer, ///< library rights: the "File Transfer Library" window
    ShareDocs,    ///< library rights, Ctrl+P: the presentations window, everybody's view to the boards
    WebLinks,     ///< library rights: the "Web Links" window
    WebTour,      ///< library rights: the shared browser, everybody's view to it
};
inline constexpr int kMainActionCount = int(MainAction::WebTour) + 1;

enum class MainMenu : int { File, View, Session, Participants, Audio, Video };
inline constexpr int kMainMenuCount = int(MainMenu::Video) + 1;

struct ConnectionSpeed {
    int bytesPerSec;
    const char* caption;
};
/// The "Connection Speed" items, in menu order (their captions translated where shown).
inline constexpr std::array<ConnectionSpeed, 8> kConnectionSpeeds = {{
    {7168, QT_TRANSLATE_NOOP("app::TMainActions", "Dial up (56 kbps)")},
    {16384, QT_TRANSLATE_NOOP("app::TMainActions", "ISDN (128 kbps)")},
    {32768, QT_TRANSLATE_NOOP("app::TMainActions", "CABLE / DSL (256 kbps)")},
    {65536, QT_TRANSLATE_NOOP("app::TMainActions", "CABLE / DSL (512 kbps)")},
    {131072, QT_TRANSLATE_NOOP("app::TMainActions", "CABLE / DSL (1 mbps)")},
    {196600, QT_TRANSLATE_NOOP("app::TMainActions", "CABLE / DSL (1.5 mbps)")},
    {262144, QT_TRANSLATE_NOOP("app::TMainActions", "CABLE / DSL (2 mbps)")},
    {524288, QT_TRANSLATE_NOOP("app::TMainActions", "Faster")},
}};
/// The item a stored speed checks: its own, or the 131072 item for a speed the menu does not offer.
int connectionSpeedItem(int bytesPerSec);

class TMainActions : public QObject {
    Q_OBJECT
public:
    /// Builds every action and fills the window's menu bar. The actions also belong to the window itself, so
    /// their shortcuts work while the menu bar is hidden (full screen).
    explicit TMainActions(QMainWindow& window);

    QAction* action(MainAction which) const { return m_actions[std::size_t(which)]; }
    QMenu* menu(MainMenu which) const { return m_menus[std::size_t(which)]; }
    /// The item of an offered speed, or null.
    QAction* speedAction(int bytesPerSec) const;
    /// The item of theme 0..3, or null.
    QAction* themeAction(int theme) const;

    /// Checks the item of a stored speed without choosing it.
    void checkSpeed(int bytesPerSec);
    /// Checks the item of a stored theme (the standard item for values outside 0..3) without choosing it.
    void checkTheme(int theme);

signals:
    /// The user picked a connection speed or a theme.
    void speedChosen(int bytesPerSec);
    void themeChosen(int theme);

private:
    void buildActions(QMainWindow& window);
    void buildMenus(QMainWindow& window);

    std::array<QAction*, kMainActionCount> m_actions{};
    std::array<QMenu*, kMainMenuCount> m_menus{};
    QActionGroup* m_speeds;
    QActionGroup* m_themes;
};

} // namespace app
