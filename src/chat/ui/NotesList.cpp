#include "chat/ui/NotesList.h"

#include "chat/Chat.h"
#include "chat/ui/NoteEditor.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace chat::ui {

TNotesList::TNotesList(TChat& chat, QWidget* parent) : QWidget(parent), m_chat(chat), m_view(new QTreeView(this)) {
    m_view->setModel(&m_chat.notes());
    m_view->setAccessibleName(tr("Session Notes"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    for (int column : {TSessionNotes::ColTime, TSessionNotes::ColState, TSessionNotes::ColAuthor})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->resizeSection(TSessionNotes::ColSender, 110);
    header->setSectionResizeMode(TSessionNotes::ColText, QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    buildActions();
    connect(m_view, &QTreeView::doubleClicked, this, [this] { m_chat.displayNote(selectedRow()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TNotesList::updateActions);
    connect(&m_chat.notes(), &QAbstractItemModel::modelReset, this, &TNotesList::updateActions);
    connect(&m_chat.notes(), &QAbstractItemModel::rowsRemoved, this, &TNotesList::updateActions);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu;
        menu.addActions({m_new, m_display, m_complete, m_delete, m_clearAll});
        menu.addSeparator();
        menu.addAction(m_save);
        if (m_chat.isModerator()) {
            menu.addSeparator();
            menu.addAction(m_toggle);
        }
        menu.exec(m_view->viewport()->mapToGlobal(pos));
    });
    updateActions();
    applyNotesSwitch(m_chat.notesSwitch());
}

void TNotesList::buildActions() {
    auto action = [this](const QString& text, auto&& fn) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, fn);
        addAction(a);
        return a;
    };
    m_new = action(tr("Post a note"), [this] { composeNote(m_chat, 0, m_ask, this); });
    m_display = action(tr("Display selected item"), [this] { m_chat.displayNote(selectedRow()); });
    m_complete = action(tr("Mark selected as complete"), [this] { m_chat.notes().markComplete(selectedRow()); });
    m_delete = action(tr("Delete selected item"), [this] {
        if (m_ask)
            m_chat.deleteNoteCommand(selectedRow(), m_ask);
    });
    m_clearAll = action(tr("Clear all notes in list"), [this] {
        if (m_ask)
            m_chat.clearNotesCommand(m_ask);
    });
    m_save = action(tr("Save the Session Notes"), [this] { saveNotesDialog(); });
    m_toggle = action(tr("Enable/disable the session notes."), [this] { m_chat.toggleNotes(); });
}

int TNotesList::selectedRow() const {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TNotesList::updateActions() {
    const bool selected = selectedRow() >= 0;
    m_display->setEnabled(selected);
    m_complete->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void TNotesList::applyNotesSwitch(int flag) {
    const bool enabled = flag == 0;
    m_new->setEnabled(enabled);
    m_toggle->setIcon(style()->standardIcon(enabled ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
}

void TNotesList::saveNotesDialog() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = QFileDialog::getSaveFileName(this, tr("Save public text messages"), proposedNotesFileName(now),
                                                      tr("Rich Text Format (*.rtf)"));
    if (!path.isEmpty())
        m_chat.notes().saveNotes(path, now);
}

} // namespace chat::ui
