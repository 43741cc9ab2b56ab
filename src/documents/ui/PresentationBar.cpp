/*
 * Builds a one-row bar over a TPresentations and keeps it current: a bold title, a chooser of
 * "Slide n" entries, previous and next buttons, and a page mark. Clicks and choices go straight to
 * TPresentations. Its openChanged signal drives refresh, which redraws every part from the open
 * presentation. The bar therefore holds no page state of its own.
 */
#include "documents/ui/PresentationBar.h"

#include "documents/ui/DocumentIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace documents::ui {

TPresentationBar::TPresentationBar(TPresentations& presentations, QWidget* parent)
    : QWidget(parent), m_presentations(presentations), m_title(new QLabel(this)), m_slides(new QComboBox(this)),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)), m_mark(new QLabel(this)) {
    setObjectName(QStringLiteral("presentationBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_title->setObjectName(QStringLiteral("presentationTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_slides->setObjectName(QStringLiteral("xSlides"));
    m_previous->setIcon(commandIcon(TCommandIcon::Previous));
    m_previous->setToolTip(QStringLiteral("Move back to the previous slide"));
    m_next->setIcon(commandIcon(TCommandIcon::Next));
    m_next->setToolTip(QStringLiteral("Move to the next slide"));
    m_mark->setObjectName(QStringLiteral("slideMark"));
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_previous);
    layout->addWidget(m_slides);
    layout->addWidget(m_next);
    layout->addWidget(m_mark);
    connect(m_previous, &QToolButton::clicked, &m_presentations, &TPresentations::PrevSlide);
    connect(m_next, &QToolButton::clicked, &m_presentations, &TPresentations::NextSlide);
    // The chooser counts from zero and pages count from one, so choosing the third entry (index 2)
    // launches page 3. activated fires only on user choices, not on setCurrentIndex.
    connect(m_slides, &QComboBox::activated, this, [this](int index) { m_presentations.LaunchPage(index + 1); });
    connect(&m_presentations, &TPresentations::openChanged, this, &TPresentationBar::refresh);
    // Runs once so that the bar starts hidden or filled before the first openChanged arrives.
    refresh();
}

QString TPresentationBar::pageMark() const {
    return m_mark->text();
}

QString TPresentationBar::title() const {
    return m_title->text();
}

void TPresentationBar::refresh() {
    const auto& open = m_presentations.openPresentation();
    // With no presentation open, the bar hides and its contents are left as they were until the
    // next open.
    setVisible(open.has_value());
    if (!open)
        return;
    m_title->setText(m_presentations.presentationTitle());
    m_mark->setText(m_presentations.pageMark());
    // Blocks the chooser's signals while it is rebuilt and moved, so these changes made by code
    // are not sent back as page launches.
    const QSignalBlocker block(m_slides);
    // Entries are rebuilt only when the page count differs, so a page change alone just moves the
    // current index. For example, currentPage 1 selects index 0.
    if (m_slides->count() != open->pageCount) {
        m_slides->clear();
        for (int i = 1; i <= open->pageCount; ++i)
            m_slides->addItem(QStringLiteral("Slide ") + QString::number(i));
    }
    m_slides->setCurrentIndex(open->currentPage - 1);
    const bool mayPresent = m_presentations.mayUseBoards();
    m_slides->setEnabled(mayPresent);
    m_previous->setEnabled(m_presentations.canGoBack());
    m_next->setEnabled(m_presentations.canGoNext());
}

} // namespace documents::ui
