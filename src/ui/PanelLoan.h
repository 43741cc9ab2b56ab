#pragma once
// A panel lent to another window for a while (the chat panel to the separate chat window, the participant list
// to the sharer's participants window): where it lived is remembered, and giving it back puts it there again,
// at its old place in its old box layout. Main thread.

#include <QPointer>
#include <QWidget>

class QLayout;

namespace ui {

class TPanelLoan {
public:
    /// Remembers the panel's parent and its place in the parent's layout.
    explicit TPanelLoan(QWidget* panel);
    ~TPanelLoan(); ///< gives the panel back if it is still out

    QWidget* panel() const { return m_panel; }
    bool lent() const { return m_lent; }
    /// Moves the panel into the layout and shows it.
    void lendTo(QLayout* layout);
    /// Puts the panel back where it was.
    void giveBack();

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_home;
    int m_homeIndex = -1; ///< its place in the parent's box layout, if it had one
    bool m_lent = false;
};

} // namespace ui
