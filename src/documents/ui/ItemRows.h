#pragma once
// What the library windows share for their lists: each row keeps its item's record, so a command on the selected
// row sends back the whole record, as the server expects. Main thread only.

#include "documents/ui/DocumentIcons.h"
#include "wire/DocumentRecords.h"

#include <QStringList>

#include <optional>
#include <span>
#include <vector>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace documents::ui {

/// A command of a library window's tool bar: caption, hint (none: nullptr) and picture. The texts are marked with
/// QT_TRANSLATE_NOOP in kCommandContext and translated when the bar is made.
inline constexpr char kCommandContext[] = "documents::ui::Commands";
struct TCommandText {
    const char* caption;
    const char* hint;
    TCommandIcon icon;
};
/// Adds the commands to the bar in order and returns their actions in that order.
std::vector<QAction*> addCommands(QToolBar* bar, std::span<const TCommandText> commands);

/// A report-view list, sorted by its first column, with these columns and widths; `name` is what a screen reader
/// calls it.
QTreeWidget* makeItemList(const QString& name, const QStringList& columns, const QList<int>& widths, QWidget* parent);
/// A row for an item: its picture (by extension) in the first column, the record kept with it.
QTreeWidgetItem* addItemRow(QTreeWidget* list, const wire::ResourceRecord& item, const QStringList& texts);
/// The record of the selected row, if any.
std::optional<wire::ResourceRecord> selectedRecord(const QTreeWidget* list);

} // namespace documents::ui
