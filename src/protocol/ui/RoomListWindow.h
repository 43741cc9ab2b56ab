#pragma once
// The room list: one row per room; a click on any part of a row chooses it. Closes itself without a choice
// after two minutes.

#include "protocol/UserPrompt.h"

#include <QDialog>
#include <QTimer>

namespace protocol::ui {

class TfrmRoomList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSelfCloseMs = 120000;
    static constexpr int kRowStep = 20;

    explicit TfrmRoomList(const RoomListContent& content, QWidget* parent = nullptr, int selfCloseMs = kSelfCloseMs);
    /// The chosen room, 0 when none was chosen.
    int chosenRoom() const { return m_chosen; }
    /// Chooses as a click on the row would.
    void choose(int room);

private:
    QTimer m_selfClose;
    int m_chosen = 0;
};

} // namespace protocol::ui
