/*
 * Shows a chat page's document read-only and keeps the view at the end while text arrives, unless
 * the reader has scrolled up. The scroll bar's valueChanged records whether the view sits at the
 * bottom. rangeChanged, fired when the document grows, jumps to the new maximum only in that case.
 * scrollToEnd turns following back on.
 */
#include "chat/ui/ChatView.h"

#include "chat/ChatPages.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

namespace chat::ui {

TChatView::TChatView(QTextDocument* document, QWidget* parent) : QTextBrowser(parent) {
    setDocument(document);
    setOpenLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f;
    f.setFamilies(chatFontFamilies());
    f.setPointSize(kChatViewFontSize);
    setFont(f);

    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) { m_followEnd = v >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (m_followEnd)
            bar->setValue(max);
    });
}

void TChatView::scrollToEnd() {
    m_followEnd = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TChatView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (m_menuHook) {
        menu->addSeparator();
        m_menuHook(*menu);
    }
    // The menu is shown without blocking, so it frees itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace chat::ui
