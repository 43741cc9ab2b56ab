#pragma once
// TChatView: the read-only rich-text view of one chat page. The page's document belongs to TChatPages.

#include <QTextBrowser>

#include <functional>

class QMenu;

namespace chat::ui {

class TChatView : public QTextBrowser {
    Q_OBJECT
public:
    /// Adds the chat's own items to the standard context menu (copy, select all).
    using MenuHook = std::function<void(QMenu& menu)>;

    explicit TChatView(QTextDocument* document, QWidget* parent = nullptr);

    void setMenuHook(MenuHook hook) { m_menuHook = std::move(hook); }
    void scrollToEnd();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MenuHook m_menuHook;
    bool m_followEnd = true; ///< the view sat at the end before the document grew, so it stays there
};

} // namespace chat::ui
