#pragma once
// The poller's results of the latest poll: one row per participant with the answer text or "<No Answer>", the
// totals, the bars of the chart and the summary, and saving them as text. The next poll clears them; an answer
// that arrives for an earlier poll still counts here. Main thread only.

#include "protocol/TDM.h"

#include <QDateTime>
#include <QObject>

#include <unordered_map>
#include <vector>

namespace polls {

inline const QString kNoAnswer = QStringLiteral("<No Answer>");

struct PollRow {
    std::int32_t userId = 0;
    QString name;
    QString answer;
};

/// One answer of the chart: its label and the bar beside it, in pixels of the chart area.
struct ChartBar {
    static constexpr int kPixelsPerUser = 5;
    static constexpr int kHeight = 15;
    static constexpr int kRowStep = 20;
    static constexpr int kTopMargin = 5;
    static constexpr int kLeftMargin = 5;
    static constexpr int kRightMargin = 20;

    QString answer;
    int count = 0;
    /// "Yes (66.67% or 2 users)".
    QString label;
    /// Bold for every answer but "<No Answer>".
    bool bold = true;
    int width = 0;
    int top = 0;
};

class TPollResults : public QObject {
    Q_OBJECT
public:
    /// A new poll: its question; rows and chart are cleared.
    void reset(const QString& question);
    /// Code 66: every participant but the own user gets a row (with "<No Answer>") if it has none, then the
    /// replier's row takes the answer's text (empty for an index outside 1..26).
    void addAnswer(std::int32_t replierId, int answerIndex, const std::vector<protocol::ParticipantInfo>& participants,
                   std::int32_t ownId);

    const QString& question() const { return m_question; }
    const std::vector<PollRow>& rows() const { return m_rows; }
    /// "Total number of answers:": rows that are not "<No Answer>".
    int answerCount() const;
    /// "Total number of participants:".
    int participantCount() const { return static_cast<int>(m_rows.size()); }
    /// The answers grouped (upper-cased) in the order of their first row.
    std::vector<ChartBar> chart() const;
    /// One line per answer of the chart, each followed by CR LF.
    QString summary() const;

    /// The question, an empty line, "name,answer" per row, an empty line and the summary; an existing file
    /// becomes the ".bak" copy first. False when it could not be written.
    bool save(const QString& path) const;
    /// "Aulora Poll Mar-07-2024 0905.rtf".
    static QString proposedFileName(const QDateTime& when);

signals:
    void changed();

private:
    PollRow& rowOf(std::int32_t userId, const QString& name);

    QString m_question;
    std::vector<PollRow> m_rows;
    std::unordered_map<std::int32_t, std::size_t> m_rowIndex;
};

} // namespace polls
