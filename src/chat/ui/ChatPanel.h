#pragma once
// TChatPanel: the chat panel of the main window: a header with the send-to drop-down, one view per chat page
// (only the current one visible), the composer, and the chat menus. It can move into a separate window.
//
// The main window calls showChatPage for window message 1030 and applyChatPermission for 1077.

#include "chat/ChatHost.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QTextDocument;
class QToolButton;

namespace chat {
class TChat;
struct PageSelection;
} // namespace chat

namespace chat::ui {

class TChatComposer;
class TChatView;
class TfrmChatWindow;

class TChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit TChatPanel(TChat& chat, QWidget* parent = nullptr);

    /// The program's message box, for the clear question.
    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    /// Window message 1030.
    void showChatPage(int kind, std::int32_t id);
    /// Window message 1077: back to the public page and the look of the mode.
    void applyChatPermission(int mode);

    /// Moves the panel into the separate chat window ("Show text messages in a separate window"); closing that
    /// window puts it back.
    void openSeparateWindow();
    bool inSeparateWindow() const;
    /// Lines on a page not seen yet (added while another page was shown).
    int unreadLines(std::int32_t key) const;

    /// Fills a menu with the chat commands, then the extras; the views' context menus use it.
    void fillChatMenu(QMenu& menu);
    /// Adds the main window's own items to the chat context menu.
    void setMenuExtras(std::function<void(QMenu&)> extras) { m_menuExtras = std::move(extras); }
    /// Rebuilds the send-to menu from the participant list: "Public Messages", a separator, the others.
    void rebuildSendToMenu();

    TChatComposer* composer() const { return m_composer; }
    QLabel* header() const { return m_header; }
    QToolButton* sendToButton() const { return m_sendTo; }
    QMenu* sendToMenu() const { return m_sendToMenu; }
    /// The view of a page, or nullptr.
    TChatView* view(std::int32_t key) const;
    TChatView* currentView() const;
    QAction* permissionAction(int mode) const;

signals:
    /// The panel moved into (true) or back out of (false) the separate window; the main window disables or
    /// re-enables its "Text Chat" page.
    void separateWindowChanged(bool separate);

private:
    void buildActions();
    void addView(std::int32_t key, QTextDocument* document);
    void applySelection(const PageSelection& selection);
    void setHeader(const QString& text, bool red);
    void checkPermission(int mode);
    void countUnread(std::int32_t key);
    void showUnreadMarks();
    void saveChatDialog();

    TChat& m_chat;
    AskFn m_ask;
    std::function<void(QMenu&)> m_menuExtras;
    QLabel* m_header;
    QToolButton* m_sendTo;
    QMenu* m_sendToMenu;
    QToolButton* m_close;
    QStackedWidget* m_stack;
    TChatComposer* m_composer;
    std::map<std::int32_t, TChatView*> m_views;
    /// Lines added to each page while another page was shown; a page loses its count when it is shown.
    std::map<std::int32_t, int> m_unread;
    QPointer<TfrmChatWindow> m_window;
    bool m_inSeparateWindow = false;

    QMenu* m_fontMenu;
    QActionGroup* m_fontGroup;
    QAction* m_showTiming;
    QMenu* m_smileyMenu;
    QMenu* m_permissionMenu;
    std::map<int, QAction*> m_permissionActions;
    QAction* m_clear;
    QAction* m_save;
    QAction* m_separateWindow;
    QAction* m_toggleMultiLine;
};

} // namespace chat::ui
