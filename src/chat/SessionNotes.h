#pragma once
// The "Notes and Questions" list: one item per received session note, newest at the end. A table model so the
// list widget is only a view; main thread only.

#include "wire/TextRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <vector>

namespace chat {

/// One listed note. The received record is kept with the item and released with it.
struct NoteItem {
    QTime arrived;
    QString label;
    QString text;
    bool pending = true;
    std::int32_t authorId = 0;
    wire::TextRecord record;

    /// The caption column: the arrival time as "hh:nn".
    QString caption() const { return arrived.toString(QStringLiteral("hh:mm")); }
    /// "Pending", or "Complete" once marked.
    QString state() const { return pending ? QStringLiteral("Pending") : QStringLiteral("Complete"); }
};

class TSessionNotes : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColSender, ColText, ColState, ColAuthor, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    /// Lists a received note when it is addressed to ownId or to everybody (toId 0); returns whether it was
    /// listed. Notes for other addressees are ignored.
    bool receive(std::int32_t authorId, std::int32_t ownId, const wire::TextRecord& record, const QString& label,
                 const QString& text, const QTime& arrived);

    int count() const { return static_cast<int>(m_items.size()); }
    const NoteItem& item(int row) const { return m_items.at(static_cast<std::size_t>(row)); }
    void markComplete(int row);
    void remove(int row);
    void clear();
    /// Every item, and all of them replaced at once (playback's saved states).
    const std::vector<NoteItem>& items() const { return m_items; }
    void setItems(std::vector<NoteItem> items);

    /// The saved-notes file as lines (each written with CR LF): a title, the date, an empty line, one
    /// comma-joined line per item with values holding blanks, commas or control characters enclosed in blanks
    /// (inner blanks doubled), then two empty lines.
    QStringList saveLines(const QDateTime& now) const;
    /// Writes saveLines to path, moving an existing file to ".bak" first. False when writing failed.
    bool saveNotes(const QString& path, const QDateTime& now) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool valid(int row) const { return row >= 0 && row < count(); }
    QString cell(const NoteItem& item, int column) const;

    std::vector<NoteItem> m_items;
};

/// "mmm-dd-yyyy hhnn" and "mmm-dd-yyyy hh:nn" with English month names, as used in saved file names and dates.
QString fileStamp(const QDateTime& t);
QString dateStamp(const QDateTime& t);

} // namespace chat
