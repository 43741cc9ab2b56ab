#pragma once
// TPresentationBar: the presentation navigation of the board window: the open presentation's name, the page
// chooser ("Slide 1" ... "Slide N"), previous and next, and the page mark ("2 of 10"). Shown while a
// presentation is open; choosing a page shows it on everybody's boards. Main thread only.

#include "documents/Presentations.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace documents::ui {

class TPresentationBar : public QWidget {
    Q_OBJECT
public:
    explicit TPresentationBar(TPresentations& presentations, QWidget* parent = nullptr);

    QComboBox* slideChooser() const { return m_slides; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QString pageMark() const;
    QString title() const;

    /// Follows the open presentation and the board permission.
    void refresh();

private:
    TPresentations& m_presentations;
    QLabel* m_title;
    QComboBox* m_slides;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_mark;
};

} // namespace documents::ui
