#pragma once
// TfrmPollresults: the poller's results of the latest poll, a tool window on top of the others. One row per
// participant with its answer, the totals, and a chart: per answer a bold Tahoma label at the left and a maroon
// bar (5 pixels per user) ending 20 pixels from the chart's right edge. "Save to File" writes them as text.

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace protocol {
class UserPrompt;
}

namespace polls {
class TPollResults;
}

namespace polls::ui {

/// The chart area: draws the bars and labels of the results as they stand.
class TPollChart : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kBarColour{0x80, 0x00, 0x00};

    explicit TPollChart(const TPollResults& results, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TPollResults& m_results;
};

class TfrmPollresults : public QWidget {
    Q_OBJECT
public:
    TfrmPollresults(TPollResults& results, QWidget* parent = nullptr);

    /// Shows the window (or brings it up) with the results as they stand.
    void showResults();

    QTreeWidget* rowsView() const { return m_rows; }
    QLabel* answersLabel() const { return m_answers; }
    QLabel* participantsLabel() const { return m_participants; }
    TPollChart* chart() const { return m_chart; }

private:
    void refresh();
    void chooseFile();

    TPollResults& m_results;
    QLabel* m_question;
    QTreeWidget* m_rows;
    QLabel* m_answers;
    QLabel* m_participants;
    TPollChart* m_chart;
    QPushButton* m_save;
};

} // namespace polls::ui
