#pragma once
// TPollWindows: the windows of polls and breakout rooms for one session, and what the main window's commands
// run: the poll dialog, beeps and pings, the results window, the favourite polls, a reply window per poll
// received, and the breakout-room window. The main window owns the menus and actions; it connects them here.
// Main thread only.

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace protocol {
class SettingsStore;
class UserPrompt;
} // namespace protocol

namespace polls {
class TBreakoutRooms;
class TPollSession;
} // namespace polls

namespace polls::ui {

class TFavouritePollsMenu;
class TfrmBreakOutRooms;
class TfrmExam;
class TfrmPollresults;

class TPollWindows : public QObject {
    Q_OBJECT
public:
    /// parent is the window the dialogs belong to (the main window).
    TPollWindows(TPollSession& polls, TBreakoutRooms& breakout, protocol::SettingsStore& store,
                 protocol::UserPrompt& prompt, QWidget* parent);
    ~TPollWindows() override;

    TFavouritePollsMenu* favouritesMenu() const { return m_favourites.get(); }
    TfrmPollresults* resultsWindow() const { return m_results.get(); }
    TfrmBreakOutRooms* breakoutWindow() const { return m_breakout.get(); }

    /// "Polling": the results list is cleared, then the poll dialog; "Send" stores a favourite when asked to and
    /// sends the poll.
    void runPollDialog();
    /// "Show the latest poll results".
    void showResults();
    /// "Breakout Rooms...".
    void showBreakoutRooms();
    /// A favourite from the menu: missing ones are reported; others are sent after the poller agrees.
    void sendFavourite(const QString& question);

private:
    TPollSession& m_polls;
    protocol::SettingsStore& m_store;
    protocol::UserPrompt& m_prompt;
    QPointer<QWidget> m_parent;
    std::unique_ptr<TFavouritePollsMenu> m_favourites;
    std::unique_ptr<TfrmPollresults> m_results;
    std::unique_ptr<TfrmBreakOutRooms> m_breakout;
    std::vector<QPointer<TfrmExam>> m_replies;
};

} // namespace polls::ui
