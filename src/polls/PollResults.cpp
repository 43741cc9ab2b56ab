/*
 * Keeps the rows of the latest poll and derives the chart, the summary and the saved text from
 * them. rowOf finds a row through m_rowIndex, which maps a user id to its position in m_rows, so
 * rows keep the order in which they were first seen. reset clears both containers together so the
 * index never points past the rows. reset and addAnswer both emit changed() once their work is
 * done.
 */
#include "polls/PollResults.h"

#include "keytools/CommonUtils.h"
#include "polls/AnswerTable.h"

#include <QCoreApplication>
#include <QLocale>

namespace polls {

void TPollResults::reset(const QString& question) {
    m_question = question;
    m_rows.clear();
    m_rowIndex.clear();
    emit changed();
}

// try_emplace stores the next position only for a new id; an existing row keeps its name and
// answer, so the name passed in is used only when the row is created.
PollRow& TPollResults::rowOf(std::int32_t userId, const QString& name) {
    const auto [it, added] = m_rowIndex.try_emplace(userId, m_rows.size());
    if (added)
        m_rows.push_back({userId, name, kNoAnswer});
    return m_rows[it->second];
}

void TPollResults::addAnswer(std::int32_t replierId, int answerIndex,
                             const std::vector<protocol::ParticipantInfo>& participants, std::int32_t ownId) {
    // A replier missing from the participant list gets a row named by its id as a number.
    QString replierName = QString::number(replierId);
    for (const auto& p : participants) {
        if (p.id == replierId)
            replierName = p.displayName;
        if (p.id != ownId)
            rowOf(p.id, p.displayName);
    }
    // A second answer from the same replier overwrites the earlier one.
    rowOf(replierId, replierName).answer = answerText(answerIndex);
    emit changed();
}

int TPollResults::answerCount() const {
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const PollRow& r) { return r.answer != kNoAnswer; }));
}

std::vector<ChartBar> TPollResults::chart() const {
    std::vector<ChartBar> bars;
    std::unordered_map<QString, std::size_t> byAnswer;
    for (const PollRow& row : m_rows) {
        // Grouping ignores case by upper-casing the key, but the bar shows the text of the first
        // row with that answer; unanswered rows form their own bar.
        const auto [it, added] = byAnswer.try_emplace(row.answer.toUpper(), bars.size());
        if (added)
            bars.push_back({.answer = row.answer});
        ++bars[it->second].count;
    }
    // The total is every row, not just the answered ones, so percentages include "<No Answer>"
    // rows; for example 2 Yes and 1 unanswered give 66.67% and 33.33%. With no rows there are no
    // bars, so nothing is divided by zero.
    const double total = static_cast<double>(m_rows.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ChartBar& b = bars[i];
        b.label = QCoreApplication::translate("Messages", "%1 (%2% or %3 users)")
                      .arg(b.answer, QString::number(b.count / total * 100.0, 'f', 2), QString::number(b.count));
        b.bold = b.answer != kNoAnswer;
        // Example: 3 users give a 15-pixel bar, and the third bar (i = 2) starts at 2 * 20 + 5 =
        // 45.
        b.width = b.count * ChartBar::kPixelsPerUser;
        b.top = static_cast<int>(i) * ChartBar::kRowStep + ChartBar::kTopMargin;
    }
    return bars;
}

QString TPollResults::summary() const {
    QString text;
    for (const ChartBar& b : chart())
        text += b.label + QStringLiteral("\r\n");
    return text;
}

bool TPollResults::save(const QString& path) const {
    QStringList lines{m_question, QString()};
    for (const PollRow& row : m_rows)
        lines << keytools::joinDelimited({row.name, row.answer});
    lines << QString();
    for (const ChartBar& b : chart())
        lines << b.label;
    return keytools::saveWithBackup(path, lines);
}

QString TPollResults::proposedFileName(const QDateTime& when) {
    // QLocale::c() keeps the month abbreviation in English whatever the user's locale, so the name
    // always has the form shown in the header.
    return QStringLiteral("Aulora Poll ") + QLocale::c().toString(when, QStringLiteral("MMM-dd-yyyy hhmm")) +
           QStringLiteral(".rtf");
}

} // namespace polls
