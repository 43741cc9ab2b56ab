/*
 * Presents the chat's session-notes model as a read-only list with single-row selection, a toolbar
 * and a context menu, and passes each command to TChat with the selected row. Actions are built
 * once. updateActions enables the row-bound ones whenever the selection changes, or the model is
 * reset or loses rows. applyNotesSwitch swaps the enabled state between posting and the
 * moderators' enable/disable pair. The switch button and the switch menu items appear only after
 * setModerator(true). Delete and clear do nothing until setAsk supplies a message box.
 */
#include "chat/ui/NotesList.h"

#include "chat/Chat.h"
#include "chat/ui/NoteEditor.h"
#include "ui/FileDialogs.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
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
    // Short columns take their content's width. Sender gets a fixed 110 pixels, and Text stretches
    // over the rest because the last section is not stretched.
    for (int column : {TSessionNotes::ColTime, TSessionNotes::ColState, TSessionNotes::ColAuthor})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->resizeSection(TSessionNotes::ColSender, 110);
    header->setSectionResizeMode(TSessionNotes::ColText, QHeaderView::Stretch);
    // The author's id stays in the model (and in saved notes); a reader has the name.
    m_view->setColumnHidden(TSessionNotes::ColAuthor, true);

    buildActions();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("notesBar"));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The Notes button triggers the "Post a note" action, so its enabled state follows that
    // action.
    m_notesButton = new QToolButton(bar);
    m_notesButton->setObjectName(QStringLiteral("notesButton"));
    m_notesButton->setDefaultAction(m_new);
    m_notesButton->setText(tr("Notes"));
    m_notesButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(m_notesButton);
    // The expanding spacer pushes the switch button to the right end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_switchButton = new QToolButton(bar);
    m_switchButton->setObjectName(QStringLiteral("notesSwitchButton"));
    m_switchButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(m_switchButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view);

    // Double-click displays the row found by selectedRow, not the clicked index; -1 is passed when
    // nothing is selected.
    connect(m_view, &QTreeView::doubleClicked, this, [this] { m_chat.displayNote(selectedRow()); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TNotesList::updateActions);
    // Reset and row removal are watched too, because losing the selected row this way need not
    // emit selectionChanged.
    connect(&m_chat.notes(), &QAbstractItemModel::modelReset, this, &TNotesList::updateActions);
    connect(&m_chat.notes(), &QAbstractItemModel::rowsRemoved, this, &TNotesList::updateActions);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is built anew on each request and runs modally. The enable, disable and toggle
        // items are added only for moderators.
        QMenu menu;
        menu.addActions({m_new, m_display, m_complete, m_delete, m_clearAll});
        menu.addSeparator();
        menu.addAction(m_save);
        if (m_moderator) {
            menu.addSeparator();
            menu.addActions({m_enable, m_disable, m_toggle});
        }
        menu.exec(m_view->viewport()->mapToGlobal(pos));
    });
    // These calls set every action's initial state before the first selection change or switch
    // message.
    updateActions();
    applyNotesSwitch(m_chat.notesSwitch());
    setModerator(m_chat.isModerator());
}

void TNotesList::buildActions() {
    // Each action is parented to the widget and added to its action list; the lambda wires
    // triggered to the given function.
    auto action = [this](const QString& text, auto&& fn) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, fn);
        addAction(a);
        return a;
    };
    // Addressee 0 posts to everybody in the room.
    m_new = action(tr("Post a note"), [this] { composeNote(m_chat, 0, m_ask, this); });
    m_display = action(tr("Display selected item"), [this] { m_chat.displayNote(selectedRow()); });
    m_complete = action(tr("Mark selected as complete"), [this] { m_chat.notes().markComplete(selectedRow()); });
    // Delete and clear need m_ask to put their question, so without setAsk they do nothing.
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
    m_enable = action(tr("Enable Notes"), [this] { m_chat.setNotesDisabled(false); });
    m_disable = action(tr("Disable Notes"), [this] { m_chat.setNotesDisabled(true); });
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_new->setToolTip(tr("Post a note to everybody in the room"));
}

// With single selection the first selected row is the only one; -1 means no selection.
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
    // Flag 0 means notes are enabled; any other value disables them. Example: flag 1 disables
    // posting, enables only Enable Notes and puts it on the switch button with the cancel icon.
    const bool enabled = flag == 0;
    m_new->setEnabled(enabled);
    m_notesButton->setToolTip(enabled ? tr("Post a note to everybody in the room")
                                      : tr("A moderator has disabled session notes in this room."));
    m_toggle->setIcon(style()->standardIcon(enabled ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
    m_enable->setEnabled(!enabled);
    m_disable->setEnabled(enabled);
    // The moderators' button offers the change the switch allows.
    m_switchButton->setDefaultAction(enabled ? m_disable : m_enable);
    // The switch button shows the toggle's apply or cancel icon instead of its default action's
    // icon.
    m_switchButton->setIcon(m_toggle->icon());
}

void TNotesList::setModerator(bool moderator) {
    m_moderator = moderator;
    m_switchButton->setVisible(moderator);
}

void TNotesList::saveNotesDialog() {
    // The same time names the proposed file and is passed to saveNotes.
    const QDateTime now = QDateTime::currentDateTime();
    // The notes are written as plain text lines, so they are offered as a text file.
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save public text messages"),
                                     ::ui::inStartFolder(proposedNotesFileName(now)), tr("Text files (*.txt)"));
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!path.isEmpty())
        m_chat.notes().saveNotes(path, now);
}

} // namespace chat::ui
