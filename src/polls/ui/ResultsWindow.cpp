/*
 * Draws the poller's results window from a TPollResults that it reads but does not own. TPollChart
 * paints, on each paint, whatever bars results.chart() returns. TfrmPollresults copies the
 * question, the per-participant rows and the totals into its widgets whenever the results emit
 * changed. The chart sits in a resizable scroll area, so its hinted height grows with the number
 * of bars and the area scrolls once they no longer fit. Saving asks for a path in the home folder,
 * proposed from the current time, and leaves the writing to the results object.
 */
#include "polls/ui/ResultsWindow.h"

#include "polls/PollResults.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace polls::ui {

namespace {

// Tahoma at 8 points for the chart labels; whether a label is bold is decided per bar by the
// results.
QFont labelFont(bool bold) {
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setBold(bold);
    return font;
}

} // namespace

TPollChart::TPollChart(const TPollResults& results, QWidget* parent) : QWidget(parent), m_results(results) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QSize TPollChart::sizeHint() const {
    const auto bars = m_results.chart();
    // The height fits every bar plus the top margin twice, e.g. 4 bars give 4 * kRowStep + 2 *
    // kTopMargin; the width of 300 is only a hint, since the scroll area stretches the chart to
    // its own width.
    return {300, static_cast<int>(bars.size()) * ChartBar::kRowStep + 2 * ChartBar::kTopMargin};
}

void TPollChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const ChartBar& bar : m_results.chart()) {
        // Bars are anchored at the right: each starts bar.width pixels left of the right margin,
        // so longer bars reach further left.
        const int right = width() - ChartBar::kRightMargin;
        p.fillRect(QRect(right - bar.width, bar.top, bar.width, ChartBar::kHeight), kBarColour);
        p.setFont(labelFont(bar.bold));
        p.setPen(palette().color(QPalette::Text));
        // The label gets the space left of its bar minus a 4-pixel gap, clamped at zero so that a
        // bar wider than the chart gives an empty rect instead of a negative width.
        p.drawText(QRect(ChartBar::kLeftMargin, bar.top, std::max(0, right - bar.width - ChartBar::kLeftMargin - 4),
                         ChartBar::kHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, bar.label);
    }
}

TfrmPollresults::TfrmPollresults(TPollResults& results, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_results(results), m_question(new QLabel(this)),
      m_rows(new QTreeWidget(this)), m_answers(new QLabel(this)), m_participants(new QLabel(this)),
      m_chart(new TPollChart(results, this)), m_save(new QPushButton(tr("Save to File"), this)) {
    setWindowTitle(tr("Poll Results"));
    resize(460, 480);

    QFont bold = m_question->font();
    bold.setBold(true);
    m_question->setFont(bold);
    m_question->setWordWrap(true);
    m_rows->setColumnCount(2);
    m_rows->setHeaderLabels({tr("Participant"), tr("Answer")});
    m_rows->setRootIsDecorated(false);
    m_rows->setAccessibleName(tr("Answers"));
    m_rows->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);

    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(tr("Chart"));
    scroll->setWidget(m_chart);
    scroll->setWidgetResizable(true);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_rows);
    splitter->addWidget(scroll);
    splitter->setSizes({260, 140});

    auto* totals = new QHBoxLayout;
    totals->addWidget(m_answers);
    totals->addSpacing(16);
    totals->addWidget(m_participants);
    totals->addStretch(1);
    totals->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &TfrmPollresults::chooseFile);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(splitter, 1);
    layout->addLayout(totals);
    connect(&m_results, &TPollResults::changed, this, &TfrmPollresults::refresh);
    refresh();
}

// Rows only grow or change their answer between two polls, so the list is brought up to date in place; every
// answer of a large room would otherwise rebuild every row.
void TfrmPollresults::refresh() {
    m_question->setText(m_results.question());
    const auto& rows = m_results.rows();
    // More items than rows means the results were reset or shrank; the list then starts over from
    // empty and the loop below adds every row again.
    if (std::size_t(m_rows->topLevelItemCount()) > rows.size())
        m_rows->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = m_rows->topLevelItem(int(i));
        if (!item)
            item = new QTreeWidgetItem(m_rows);
        // Text is set only when it differs, so unchanged rows cause no item change and no repaint.
        if (item->text(0) != rows[i].name)
            item->setText(0, rows[i].name);
        if (item->text(1) != rows[i].answer)
            item->setText(1, rows[i].answer);
    }
    m_answers->setText(tr("Total number of answers: %1").arg(m_results.answerCount()));
    m_participants->setText(tr("Total number of participants: %1").arg(m_results.participantCount()));
    // Saving is offered only once there is a question, so the empty list left by a reset cannot be
    // saved.
    m_save->setEnabled(!m_results.question().isEmpty());
    // updateGeometry lets the scroll area pick up the new sizeHint when the number of bars
    // changed; update repaints the bars.
    m_chart->updateGeometry();
    m_chart->update();
}

void TfrmPollresults::showResults() {
    refresh();
    show();
    // raise brings an already open window above the others.
    raise();
}

void TfrmPollresults::chooseFile() {
    const QString proposed = TPollResults::proposedFileName(QDateTime::currentDateTime());
    // An empty path means the file dialog was cancelled.
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save Polling Results"), QDir::home().filePath(proposed));
    // A failed save is not reported: the poller can simply try another place.
    if (!path.isEmpty())
        m_results.save(path);
}

} // namespace polls::ui
