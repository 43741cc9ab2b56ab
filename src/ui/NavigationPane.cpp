/*
 * Stacks pages in a QStackedWidget and gives each page a checkable tool button in an exclusive
 * button group. Each button's group id is its page's stack index. A click reaches setCurrentPage
 * through idClicked, which checks the button, copies its text into the caption strip and switches
 * the stack. Pages are only ever appended, so indexes stay stable. A page's content can leave its
 * holder and come back, or be replaced, without the index changing.
 */
#include "ui/NavigationPane.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

TNavigationPane::TNavigationPane(QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_stack(new QStackedWidget(this)), m_buttons(new QVBoxLayout),
      m_group(new QButtonGroup(this)) {
    setProperty("paneRole", QStringLiteral("pane"));
    m_caption->setProperty("paneRole", QStringLiteral("header"));
    m_caption->setObjectName(QStringLiteral("navigationCaption"));

    auto* divider = new QFrame(this);
    divider->setProperty("paneRole", QStringLiteral("divider"));
    divider->setFixedHeight(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_stack, 1);
    layout->addWidget(divider);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(0);
    layout->addLayout(m_buttons);

    m_group->setExclusive(true);
    // idClicked passes the button's id. addPage sets that id to the stack index, so a click shows
    // the matching page.
    connect(m_group, &QButtonGroup::idClicked, this, &TNavigationPane::setCurrentPage);
}

// Each page sits in a holder of its own: a page that leaves for a window of its own (the chat) and comes back
// finds its holder where it was, so the pages never change places.
int TNavigationPane::addPage(const QString& caption, const QIcon& icon, QWidget* page) {
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(page ? page : new QWidget);
    // The stack's index doubles as the button id, which keeps the two aligned.
    const int index = m_stack->addWidget(holder);
    auto* button = new QToolButton(this);
    button->setProperty("paneRole", QStringLiteral("navButton"));
    button->setText(caption);
    button->setIcon(icon);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAutoRaise(true);
    m_group->addButton(button, index);
    m_buttons->addWidget(button);
    // The first page is made current so its button is checked and the caption set. The stack
    // already shows it, so no currentPageChanged is emitted for it.
    if (index == 0)
        setCurrentPage(0);
    return index;
}

void TNavigationPane::setPageWidget(int index, QWidget* page) {
    QWidget* holder = m_stack->widget(index);
    QWidget* old = pageWidget(index);
    // Does nothing for an unknown index, a null page or the page already shown.
    if (!holder || !page || old == page)
        return;
    // The new content is added before the old is removed. Once the old one goes, the new one
    // becomes item 0, which pageWidget() reads. If the holder was empty, it is item 0 at once.
    holder->layout()->addWidget(page);
    if (old) {
        holder->layout()->removeWidget(old);
        old->deleteLater();
    }
}

QWidget* TNavigationPane::pageWidget(int index) const {
    const QWidget* holder = m_stack->widget(index);
    // While the content is away in a window of its own, the holder's layout is empty and this
    // returns null.
    const QLayoutItem* item = holder ? holder->layout()->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

int TNavigationPane::pageCount() const {
    return m_stack->count();
}

void TNavigationPane::setCurrentPage(int index) {
    QAbstractButton* button = pageButton(index);
    // button() returns null for an id no page has, so out-of-range indexes are ignored here as
    // well.
    if (!button || !button->isEnabled())
        return;
    button->setChecked(true);
    // The check and caption are refreshed even when the page is already current. The signal is
    // sent only on a real change.
    m_caption->setText(button->text());
    if (m_stack->currentIndex() == index)
        return;
    m_stack->setCurrentIndex(index);
    emit currentPageChanged(index);
}

int TNavigationPane::currentPage() const {
    return m_stack->currentIndex();
}

void TNavigationPane::setPageEnabled(int index, bool enabled) {
    if (QAbstractButton* button = pageButton(index))
        button->setEnabled(enabled);
}

bool TNavigationPane::isPageEnabled(int index) const {
    const QAbstractButton* button = pageButton(index);
    return button && button->isEnabled();
}

QAbstractButton* TNavigationPane::pageButton(int index) const {
    return m_group->button(index);
}

void TNavigationPane::setPaneFonts(const QFont& captionFont, const QFont& buttonFont) {
    m_caption->setFont(captionFont);
    // Reaches only the buttons added by addPage, which are the members of the group.
    for (QAbstractButton* button : m_group->buttons())
        button->setFont(buttonFont);
}

} // namespace ui
