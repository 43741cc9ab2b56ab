/*
 * Keeps received session notes as a flat table model: receive appends notes addressed to this user
 * or to everyone, markComplete and remove change single rows, and clear and setItems replace the
 * whole list. Each row's text comes from cell, which both data and saveLines use, so the view, its
 * tooltips and the saved file show the same column text.
 */
#include "chat/SessionNotes.h"

#include "keytools/CommonUtils.h"

#include <QFont>
#include <QLocale>

namespace chat {

bool TSessionNotes::receive(std::int32_t authorId, std::int32_t ownId, const wire::TextRecord& record,
                            const QString& label, const QString& text, const QTime& arrived) {
    // A record for another addressee is dropped without touching the model, so callers can pass
    // every incoming note.
    if (record.toId != ownId && record.toId != 0)
        return false;
    // The new row's index is the count before the push, so the begin/end pair announces exactly
    // the appended row to attached views.
    const int row = count();
    beginInsertRows({}, row, row);
    m_items.push_back({arrived, label, text, true, authorId, record});
    endInsertRows();
    return true;
}

void TSessionNotes::markComplete(int row) {
    if (!valid(row))
        return;
    m_items[static_cast<std::size_t>(row)].pending = false;
    // The whole row is reported changed because both the State text and the struck-out font of
    // every column depend on pending.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TSessionNotes::remove(int row) {
    // Rows out of range are ignored, so a stale row number from a view does nothing.
    if (!valid(row))
        return;
    beginRemoveRows({}, row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void TSessionNotes::clear() {
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void TSessionNotes::setItems(std::vector<NoteItem> items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

QStringList TSessionNotes::saveLines(const QDateTime& now) const {
    QStringList lines = {QStringLiteral("Aulora Live Session Notes and Question"),
                         QStringLiteral("Date: ") + dateStamp(now), QString()};
    for (const NoteItem& item : m_items) {
        QStringList values;
        for (int c = 0; c < ColumnCount; ++c)
            values << cell(item, c);
        // Each row writes all columns in column order, the same texts the table shows.
        lines << keytools::joinDelimited(values, u',', u' ');
    }
    lines << QString() << QString();
    return lines;
}

bool TSessionNotes::saveNotes(const QString& path, const QDateTime& now) const {
    return keytools::saveWithBackup(path, saveLines(now));
}

int TSessionNotes::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, so item indexes report none.
    return parent.isValid() ? 0 : count();
}

int TSessionNotes::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSessionNotes::data(const QModelIndex& index, int role) const {
    // Invalid indexes and rows out of range get an empty variant.
    if (!index.isValid() || !valid(index.row()))
        return {};
    const NoteItem& item = m_items[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(item, index.column());
    // Completed notes are drawn struck out in every column; pending ones keep the view's default
    // font.
    if (role == Qt::FontRole && !item.pending) {
        QFont f;
        f.setStrikeOut(true);
        return f;
    }
    return {};
}

QVariant TSessionNotes::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("Time"), QStringLiteral("From"), QStringLiteral("Note"),
                                       QStringLiteral("State"), QStringLiteral("ID")};
    // value gives an empty string for a section past the five titles.
    return titles.value(section);
}

QString TSessionNotes::cell(const NoteItem& item, int column) const {
    switch (column) {
    case ColTime:
        return item.caption();
    case ColSender:
        return item.label;
    case ColText:
        return item.text;
    case ColState:
        return item.state();
    case ColAuthor:
        return QString::number(item.authorId);
    }
    // A column outside the enum yields an empty string.
    return {};
}

QString fileStamp(const QDateTime& t) {
    // The C locale keeps month abbreviations in English whatever the system locale is.
    return QLocale::c().toString(t, QStringLiteral("MMM-dd-yyyy hhmm"));
}

QString dateStamp(const QDateTime& t) {
    return QLocale::c().toString(t, QStringLiteral("MMM-dd-yyyy hh:mm"));
}

} // namespace chat
