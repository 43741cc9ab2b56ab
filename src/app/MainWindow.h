#pragma once
// TfAuloraMain: the room window. The left column holds the participants with their motion counters, the chat
// and notes pages and the audio controls; the room area shows one of the three main views under its header;
// the status bar shows the server, the room with the session time, and the reset-connection button.
// Handlers and worker threads reach it only through the hub's window-message queue and signals, so everything
// here runs on the main thread. The window never owns the session: TRoomSession wires each subsystem's windows
// in (setViewWidget, floatWindow, the panels) and connects the actions and menus the subsystem cores run.
//
// The window is split by area: MainWindow.cpp (wiring, embedding, showing and closing), MainWindowLayout.cpp
// (panels and theme), MainWindowViews.cpp (main views, full screen, floating windows),
// MainWindowCommands.cpp (what the menu commands run) and MainWindowMessages.cpp (window messages).

#include "app/MainActions.h"
#include "protocol/WindowMessages.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace protocol {
class TDM;
}
namespace chat::ui {
class TChatPanel;
class TNotesList;
} // namespace chat::ui
namespace ui {
class TNavigationPane;
}

namespace session {
class TParticipantModel;
namespace ui {
class TfrmUserList;
}
} // namespace session
namespace audio::ui {
class TAudioPanel;
}

namespace app {

/// Main views, numbered as the room server numbers them (code 118).
inline constexpr int kViewWhiteboard = 0;
inline constexpr int kViewBrowser = 1;
inline constexpr int kViewSharing = 2;
inline constexpr int kMainViewCount = 3;

/// "Whiteboard", "Guided Web Browser", "Desktop Sharing"; empty for other values.
QString mainViewCaption(int view);
/// The feature behind a main view, as its unavailable reason names it ("The synchronized web browser").
QString mainViewFeature(int view);
/// " Room 12: Maths (You have been in this session for 3 min.)" — whole minutes, so 59 s read 0.
QString sessionTimeText(int room, const QString& name, qint64 elapsedMs);
/// A sample peak (0..32767) as a level-bar percentage, rounded, kept within 0..100.
int levelPercent(qint64 peak);
/// The board-loading text of window message 1048.
QString boardLoadingText(qintptr board, qintptr itemCount);

class TfAuloraMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kSessionTimerMs = 60000;
    static constexpr int kFlashCount = 5;
    static constexpr int kFlashPeriodMs = 1000; ///< one on-and-off of the task-bar button
    static constexpr int kRecordingReminderMs = 20000;
    static constexpr int kFullScreenHintMs = 3000;
    /// The pages of the navigation pane.
    static constexpr int kChatPage = 0;
    static constexpr int kNotesPage = 1;

    /// Monotonic milliseconds; the session timer measures with it.
    using Clock = std::function<qint64()>;

    struct ShownCounters {
        QString hands, yes, no;
    };

    explicit TfAuloraMain(QWidget* parent = nullptr);
    ~TfAuloraMain() override;

    // --- wiring, before the first showing
    /// Connects the window to the hub: its signals, its window-message queue and its settings (splitters,
    /// connection speed, theme). Called once, after TDM exists.
    void attach(protocol::TDM& tdm);
    /// Embeds the participant list borderless in the participants panel; the model feeds the header and the
    /// counters. The window does not own either.
    void setParticipantList(session::ui::TfrmUserList* list, session::TParticipantModel* model);
    /// The "Text Chat" page (message 1030 and 1077 go to it).
    void setChatPanel(chat::ui::TChatPanel* panel);
    /// The "Notes and Questions" page (message 1081 goes to it).
    void setNotesList(chat::ui::TNotesList* list);
    /// The window of a main view, made borderless and filling the room area; a window it replaces is hidden and
    /// stays a child of the window. Other views are ignored. Until a view has its window, its menu item is
    /// disabled with the reason in its tooltip.
    void setViewWidget(int view, QWidget* widget);
    /// The recorder tool, shown at the right of the view header while the hub says so.
    void setRecorderTool(QWidget* tool);
    /// Replaces the monotonic clock of the session timer (tests).
    void setClock(Clock clock);

    // --- commands for the session core
    QAction* action(MainAction which) const;
    QMenu* menu(MainMenu which) const;
    QAction* speedAction(int bytesPerSec) const;
    QAction* themeAction(int theme) const;

    // --- what the window shows
    int mainView() const { return m_mainView; }
    QString viewHeaderText() const;
    QString serverPanelText() const;
    QString roomPanelText() const;
    bool resetConnectionVisible() const;
    QString participantsHeaderText() const;
    ShownCounters shownCounters() const;
    QString boardLoadingLabel() const;
    /// The room area (the main views under their header), in global coordinates.
    QRect roomAreaRect() const;
    audio::ui::TAudioPanel* audioPanel() const { return m_audioPanel; }
    ::ui::TNavigationPane* navigationPane() const { return m_navigation; }
    QSplitter* mainSplitter() const { return m_mainSplitter; }
    QSplitter* leftSplitter() const { return m_leftSplitter; }
    QWidget* leftColumn() const { return m_leftColumn; }
    /// Where the participant list sits in the participants panel.
    QWidget* participantsHolder() const { return m_participantsHolder; }
    bool isFullScreenMode() const { return m_fullScreen; }
    /// The chat page is the one on screen: not full screen and "Text Chat" is the current page.
    bool chatPageVisible() const;
    bool isFlashing() const { return m_flashTimer.isActive(); }
    /// The note shown for a moment on entering full screen.
    QLabel* fullScreenHint() const { return m_fullScreenHint; }
    int theme() const { return m_theme; }

public slots:
    /// The window's part of the window-message table; connected to the hub's queue by attach().
    void handleWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam);
    /// Shows one main view and sets the view header; other values do nothing.
    void setMainView(int view);
    /// A title of the view's own (a board's scale, a sharer's name); only while that view is the current one,
    /// until another view is chosen.
    void setViewHeader(int view, const QString& text);
    /// Microphone button state 0, 2, 3 or 4; other values do nothing.
    void setMicButton(int state);
    /// A voice channel exists but its capture did not open; shown before any state.
    void setMicrophoneFailed(bool failed);
    /// Window message 1048: the board-loading text beside the view header.
    void showBoardLoading(qintptr board, qintptr itemCount);
    /// " Participants [n]" from the participant model.
    void updateParticipantsHeader();
    /// Window message 1060: the raised-hands, yes and no counters from the participant model.
    void updateCounters();
    /// Writes the session time into the room panel (the session timer's tick).
    void refreshSessionTime();
    void setFullScreen(bool on);
    /// Playback's layout: no menu, no motion buttons, no connection status, the text-chat page, no caption,
    /// covering the whole screen.
    void enterPlaybackLayout();
    /// The player's Full Screen button: only the room area (on) or the control panel beside it again; the window
    /// keeps covering the whole screen without a caption.
    void setPlaybackFullScreen(bool on);
    /// The look of a colour theme and the pane fonts; stores nothing.
    void applyTheme(int theme);
    /// Shows a feature window floating: no parent, stays on top, a sizeable tool-window border unless it keeps
    /// its own. The caller keeps owning it.
    void floatWindow(QWidget* window, bool keepOwnBorder = false);
    /// Closes without the exit question (the kill-session timer, a removal, a signal from the system).
    void closeSilently();

signals:
    /// The first showing is done (warnings, speed, theme, geometry, whiteboard view); the start-up runs from here.
    void firstShown();
    /// The user chose a main view from the menu; the session tells the room when it may (code 118).
    void mainViewChosen(int view);
    /// The current view changed. Leaving the sharing view: the sharing code keeps or hides its viewer.
    void mainViewChanged(int view, int previous);
    /// The recording reminder was answered Yes.
    void recordingRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Coming to the front ends the task-bar flashing.
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildParticipantsPanel();
    QWidget* buildRoomArea();
    void buildFullScreenControls();
    QAction* viewAction(int view) const;
    void buildStatusBar();
    void connectHub();
    void connectActions();
    void firstShowing();
    void warnAboutScreen();
    void coverScreen();
    void applySplitterSizes();
    void storeSplitterSizes();
    void chooseConnectionSpeed(int bytesPerSec);
    void chooseTheme(int theme);
    void askToReconnect();
    void askToRecord();
    void startSessionClock();
    void setFlashing(bool on);
    void showAudioDisconnected(qintptr reason);
    void showLevel(protocol::WM message, qintptr level, qintptr transmitting);
    bool inPlayback() const;

    protocol::TDM* m_tdm = nullptr;
    TMainActions* m_actions;

    QSplitter* m_mainSplitter;
    QWidget* m_leftColumn;
    QSplitter* m_leftSplitter;
    QLabel* m_participantsHeader;
    QWidget* m_participantsHolder;
    QWidget* m_countersRow = nullptr;
    std::array<QLabel*, 3> m_counters{};
    ::ui::TNavigationPane* m_navigation;
    audio::ui::TAudioPanel* m_audioPanel;
    QLabel* m_viewHeader;
    QLabel* m_boardLoading;
    QWidget* m_recorderHost;
    QStackedWidget* m_views;
    QLabel* m_serverPanel;
    QLabel* m_roomPanel;
    QPushButton* m_resetConnection;

    QPointer<session::TParticipantModel> m_model;
    QPointer<chat::ui::TChatPanel> m_chatPanel;
    QPointer<chat::ui::TNotesList> m_notesList;

    int m_mainView = kViewWhiteboard;
    int m_theme = 0;
    bool m_shown = false;
    bool m_closeWithoutAsking = false;
    bool m_fullScreen = false;
    bool m_wasMaximized = true;
    QAction* m_leaveFullScreen = nullptr;
    QLabel* m_fullScreenHint = nullptr;
    QTimer m_fullScreenHintTimer;
    Clock m_clock;
    qint64 m_sessionStartMs = 0;
    QTimer m_tmrSessionTime;
    QTimer m_tmrRecReminder;
    QTimer m_flashTimer;
    QTimer m_boardLoadedTimer;
};

} // namespace app
