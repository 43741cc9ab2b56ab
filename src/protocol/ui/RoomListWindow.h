#pragma once
// The room list: a table of the rooms (number, name, access) under the account's lines. "Join", a double click
// or Enter on a row chooses it; "Sign Out" closes without a choice, and so does the list itself after two minutes.

#include "protocol/UserPrompt.h"

#include <QDialog>
#include <QTimer>

class QPushButton;
class QTreeWidget;

namespace protocol::ui {

class TfrmRoomList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSelfCloseMs = 120000;

    explicit TfrmRoomList(const RoomListContent& content, QWidget* parent = nullptr, int selfCloseMs = kSelfCloseMs);
    /// The chosen room, 0 when none was chosen.
    int chosenRoom() const { return m_chosen; }
    /// Chooses as "Join" on the room's row would.
    void choose(int room);

    QTreeWidget* rooms() const { return m_rooms; }
    QPushButton* joinButton() const { return m_join; }

private:
    void joinSelected();

    QTreeWidget* m_rooms;
    QPushButton* m_join;
    QTimer m_selfClose;
    int m_chosen = 0;
};

} // namespace protocol::ui
