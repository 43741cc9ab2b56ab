#pragma once
// TfrmBreakOutRooms: the moderator's breakout-room window, always on top. A tree of the breakout rooms ("#12:
// Group A", bold; the room the user is in bold and italic) with their participants; a participant dragged onto a
// room is told to move there. Only participant nodes can be dragged and only room nodes take a drop, so a room
// is never sent where a user id belongs. The title button opens the menu (also the tree's context menu).

#include <QTreeWidget>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace polls {
class TBreakoutRooms;
}

namespace polls::ui {

/// The tree: rooms at the top level (their number in UserRole), participants under them (their user id).
class TBreakoutTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TBreakoutTree(QWidget* parent = nullptr);

    static bool isRoom(const QTreeWidgetItem* item) { return item && !item->parent(); }
    static std::int32_t numberOf(const QTreeWidgetItem* item);

    /// Dropping dragged onto target: true (and participantDropped) when a participant lands on a room.
    bool dropOn(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target);

signals:
    void participantDropped(std::int32_t userId, std::int32_t room);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDropAt(const QPoint& pos) const;
};

class TfrmBreakOutRooms : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBreakOutRooms(TBreakoutRooms& rooms, QWidget* parent = nullptr);

    /// Shows the window and asks for the room list.
    void showRooms();

    TBreakoutTree* tree() const { return m_tree; }
    QMenu* menu() const { return m_menu; }
    QAction* newRoomAction() const { return m_acNewRoom; }
    QAction* enterRoomAction() const { return m_acEnterRoom; }
    QAction* returnAction() const { return m_acReturn; }
    QAction* returnAllAction() const { return m_acReturnAll; }

private:
    void rebuild();
    void updateActions();
    QTreeWidgetItem* selectedRoom() const;

    TBreakoutRooms& m_rooms;
    TBreakoutTree* m_tree;
    QMenu* m_menu;
    QAction* m_acNewRoom;
    QAction* m_acEnterRoom;
    QAction* m_acReturn;
    QAction* m_acReturnAll;
};

} // namespace polls::ui
