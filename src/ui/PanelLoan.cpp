/*
 * Moves a panel into another layout and back again. Giving it back restores the panel to its old
 * index in its parent's box layout. When the parent had no box layout, the panel is appended to
 * the parent instead.
 */
#include "ui/PanelLoan.h"

#include <QBoxLayout>

namespace ui {

// The index stays -1 when the parent has no box layout, which sends giveBack down the append path.
TPanelLoan::TPanelLoan(QWidget* panel) : m_panel(panel), m_home(panel ? panel->parentWidget() : nullptr) {
    if (m_home)
        if (auto* box = qobject_cast<QBoxLayout*>(m_home->layout()))
            m_homeIndex = box->indexOf(panel);
}

TPanelLoan::~TPanelLoan() {
    giveBack();
}

void TPanelLoan::lendTo(QLayout* layout) {
    if (!m_panel)
        return;
    layout->addWidget(m_panel);
    m_panel->show();
    m_lent = true;
}

void TPanelLoan::giveBack() {
    if (!m_lent || !m_panel)
        return;
    m_lent = false;
    auto* box = m_home ? qobject_cast<QBoxLayout*>(m_home->layout()) : nullptr;
    if (box && m_homeIndex >= 0) {
        // Clamped to the current count: index 3 in a layout that now holds 2 items inserts at 2.
        box->insertWidget(std::min(m_homeIndex, static_cast<int>(box->count())), m_panel);
    } else {
        m_panel->setParent(m_home);
        if (m_home && m_home->layout())
            m_home->layout()->addWidget(m_panel);
    }
    m_panel->show();
}

} // namespace ui
