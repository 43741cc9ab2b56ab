#include "documents/ui/ItemRows.h"

#include "documents/ResourceTypes.h"
#include "documents/ui/DocumentIcons.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>

namespace documents::ui {

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

std::vector<QAction*> addCommands(QToolBar* bar, std::span<const TCommandText> commands) {
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    std::vector<QAction*> actions;
    for (const TCommandText& c : commands) {
        QAction* a = bar->addAction(commandIcon(c.icon), QCoreApplication::translate(kCommandContext, c.caption));
        if (c.hint) {
            const QString hint = QCoreApplication::translate(kCommandContext, c.hint);
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        // Tool bars keep their buttons out of the Tab order; these are the windows' only commands.
        bar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        actions.push_back(a);
    }
    // Every command stays in sight, however long its caption in the user's language.
    bar->setMinimumWidth(bar->sizeHint().width());
    return actions;
}

QTreeWidget* makeItemList(const QString& name, const QStringList& columns, const QList<int>& widths, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setAccessibleName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setHeaderLabels(columns);
    // A column is as wide as its caption needs (with room for the sort mark) when a language's is longer.
    const QFontMetrics metrics(list->header()->font());
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, std::max(widths[i], metrics.horizontalAdvance(columns.value(i)) + 28));
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    return list;
}

QTreeWidgetItem* addItemRow(QTreeWidget* list, const wire::ResourceRecord& item, const QStringList& texts) {
    auto* row = new QTreeWidgetItem(list, texts);
    row->setIcon(0, itemIcon(imageForExtension(text(item.ext()))));
    row->setData(0, kRecordRole, QByteArray(reinterpret_cast<const char*>(item.raw().data()), qsizetype(item.kSize)));
    return row;
}

std::optional<wire::ResourceRecord> selectedRecord(const QTreeWidget* list) {
    const auto rows = list->selectedItems();
    if (rows.isEmpty())
        return std::nullopt;
    const QByteArray bytes = rows.front()->data(0, kRecordRole).toByteArray();
    wire::ResourceRecord item;
    if (bytes.size() != qsizetype(item.kSize))
        return std::nullopt;
    std::copy(bytes.begin(), bytes.end(), item.raw().begin());
    return item;
}

} // namespace documents::ui
