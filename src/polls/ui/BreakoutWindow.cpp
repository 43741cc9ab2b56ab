/*
 * Builds the breakout-room window on top of TBreakoutRooms. The constructor wires the menu
 * actions, double-clicks and drops to its request methods, and wires roomsChanged to rebuild.
 * rebuild redraws the whole tree from rooms() and then refreshes the actions. TBreakoutTree
 * accepts drags only from itself and checks each move and the final drop against the same rule: a
 * participant over a room other than its own. A valid drop only emits participantDropped, which
 * goes to MoveToRoom. Every node stores its room number or user id under kNumberRole.
 */
#include "polls/ui/BreakoutWindow.h"

#include "polls/BreakoutRooms.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace polls::ui {

namespace {

// Rooms and participants share this role; whether the item has a parent tells which kind of number
// it holds.
constexpr int kNumberRole = Qt::UserRole;

} // namespace

TBreakoutTree::TBreakoutTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    QPalette p = palette();
    p.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(p);
}

std::int32_t TBreakoutTree::numberOf(const QTreeWidgetItem* item) {
    // A null item reads as 0, so rebuild can take the number of a missing current item.
    return item ? item->data(0, kNumberRole).toInt() : 0;
}

bool TBreakoutTree::dropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) {
    // Refused when nothing is dragged, when a room is dragged, when the target is not a room (a
    // participant or empty space), or when the target is the participant's own room.
    if (!dragged || isRoom(dragged) || !isRoom(target) || dragged->parent() == target)
        return false;
    emit participantDropped(numberOf(dragged), numberOf(target));
    return true;
}

bool TBreakoutTree::acceptsDropAt(const QPoint& pos) const {
    const QTreeWidgetItem* dragged = currentItem();
    const QTreeWidgetItem* target = itemAt(pos);
    // The same test as dropOn, run during the move so the cursor shows only valid targets; the
    // current item is taken as the dragged one.
    return dragged && !isRoom(dragged) && isRoom(target) && dragged->parent() != target;
}

void TBreakoutTree::dragEnterEvent(QDragEnterEvent* event) {
    // Drags from other widgets or applications are refused.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBreakoutTree::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this && acceptsDropAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The tree itself never moves the node: the server's lists say where everybody is once the move happened.
void TBreakoutTree::dropEvent(QDropEvent* event) {
    if (event->source() == this && dropOn(currentItem(), itemAt(event->position().toPoint()))) {
        // Reporting CopyAction instead of MoveAction keeps QAbstractItemView from removing the
        // dragged item once the drop ends.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

TfrmBreakOutRooms::TfrmBreakOutRooms(TBreakoutRooms& rooms, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_rooms(rooms), m_tree(new TBreakoutTree(this)),
      m_menu(new QMenu(this)) {
    setWindowTitle(tr("Breakout Rooms"));
    // Closing this window does not count toward quitting the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(300, 420);

    m_acNewRoom = m_menu->addAction(tr("New Breakout Room"), this, [this] { m_rooms.CreateBreakoutRoom(QString()); });
    m_acEnterRoom = m_menu->addAction(tr("Enter the Selected Room"), this, [this] {
        // Does nothing when the selection is a participant or is empty.
        if (const QTreeWidgetItem* room = selectedRoom())
            m_rooms.enterRoom(TBreakoutTree::numberOf(room));
    });
    m_menu->addSeparator();
    m_acReturn = m_menu->addAction(tr("Return to The Main Room"), this, [this] { m_rooms.returnToMainRoom(); });
    m_acReturnAll =
        m_menu->addAction(tr("Return All Users to The Main Room"), this, [this] { m_rooms.returnAllUsers(); });

    // The room the user is in changes with every room entry; the menu looks again each time it opens.
    connect(m_menu, &QMenu::aboutToShow, this, &TfrmBreakOutRooms::updateActions);

    auto* title = new QToolButton(this);
    title->setText(tr("Breakout Rooms"));
    title->setMenu(m_menu);
    // Clicking anywhere on the button opens the menu.
    title->setPopupMode(QToolButton::InstantPopup);
    title->setToolButtonStyle(Qt::ToolButtonTextOnly);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* hint = new QLabel(tr("Click the title for more options. Drag the users from one room to another. "), this);
    hint->setWordWrap(true);

    m_tree->setAccessibleName(tr("Breakout Rooms"));
    // The same menu serves as the context menu; the click position is in viewport coordinates,
    // hence the mapping from the viewport.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Double-clicking a participant does nothing; double-clicking a room asks for its member
        // list.
        if (TBreakoutTree::isRoom(item))
            m_rooms.RequestRoomMembers(TBreakoutTree::numberOf(item));
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TfrmBreakOutRooms::updateActions);
    // The dropped pair (userId, room) goes straight to MoveToRoom.
    connect(m_tree, &TBreakoutTree::participantDropped, &m_rooms, &TBreakoutRooms::MoveToRoom);
    connect(&m_rooms, &TBreakoutRooms::roomsChanged, this, &TfrmBreakOutRooms::rebuild);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addWidget(m_tree, 1);
    layout->addWidget(hint);
    // The first build shows whatever rooms() already holds; showRooms asks for fresh lists.
    rebuild();
}

void TfrmBreakOutRooms::showRooms() {
    show();
    raise();
    m_rooms.RequestBreakoutRooms();
}

QTreeWidgetItem* TfrmBreakOutRooms::selectedRoom() const {
    const auto selected = m_tree->selectedItems();
    // Only a room counts; under SingleSelection the front is the only selected item.
    return selected.isEmpty() || !TBreakoutTree::isRoom(selected.front()) ? nullptr : selected.front();
}

// The tree follows the last lists; the selection and the rooms the moderator collapsed survive a rebuild.
void TfrmBreakOutRooms::rebuild() {
    // Only rooms with children are recorded; an empty room has no members and stays closed after
    // the rebuild anyway.
    std::set<std::int32_t> collapsed;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = m_tree->topLevelItem(i);
        if (node->childCount() > 0 && !node->isExpanded())
            collapsed.insert(TBreakoutTree::numberOf(node));
    }
    // The current item is saved as a number and a kind because clear() deletes every item; a
    // participant stays selected even when it reappears in another room.
    const QTreeWidgetItem* was = m_tree->currentItem();
    const std::int32_t selectedNumber = TBreakoutTree::numberOf(was);
    const bool selectedRoomNode = TBreakoutTree::isRoom(was);

    m_tree->clear();
    const std::int32_t here = m_rooms.currentRoom();
    for (const BreakoutRoom& room : m_rooms.rooms()) {
        auto* node = new QTreeWidgetItem(m_tree, {room.caption()});
        node->setData(0, kNumberRole, room.number());
        // Rooms take drops but cannot be dragged, while the participants below them can be dragged
        // but take no drops.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        QFont font = m_tree->font();
        font.setBold(true);
        font.setItalic(room.number() == here);
        node->setFont(0, font);
        for (const wire::UserRecord& member : room.members) {
            auto* child = new QTreeWidgetItem(node, {QString::fromUtf8(member.fullName())});
            child->setData(0, kNumberRole, member.userId());
            child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            if (selectedNumber == member.userId() && !selectedRoomNode)
                m_tree->setCurrentItem(child);
        }
        // A room that was expanded or is new opens again; a room with no members stays closed.
        node->setExpanded(!room.members.empty() && !collapsed.count(room.number()));
        if (selectedRoomNode && selectedNumber == room.number())
            m_tree->setCurrentItem(node);
    }
    // The rebuild may have changed the selection and the current room, so the actions are brought
    // up to date.
    updateActions();
}

void TfrmBreakOutRooms::updateActions() {
    bool anyParticipant = false;
    for (const BreakoutRoom& room : m_rooms.rooms())
        anyParticipant = anyParticipant || !room.members.empty();
    // A mainRoom() of 0 or less disables both return actions.
    const bool hasMain = m_rooms.mainRoom() > 0;
    m_acEnterRoom->setEnabled(selectedRoom() != nullptr);
    // Return is enabled only while the user is in a room other than the main one.
    m_acReturn->setEnabled(hasMain && m_rooms.currentRoom() != m_rooms.mainRoom());
    // Return All needs at least one participant in any listed room.
    m_acReturnAll->setEnabled(hasMain && anyParticipant);
}

} // namespace polls::ui
