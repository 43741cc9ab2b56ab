#pragma once
// TBoardView: what shows the room's boards (the board area's paint boxes). The board collection holds the boards
// and tells its view what happened to them; a client without windows (aulora-bot, an exporter) has no view at
// all. Main thread only.

#include <memory>

namespace whiteboard {

class TBoardModel;
class TXAuloraWhiteBoards;

class TBoardView {
public:
    virtual ~TBoardView() = default;

    /// The collection whose boards are shown; nullptr while it goes away.
    virtual void attach(TXAuloraWhiteBoards* boards) = 0;
    /// A board joined the collection, behind the others. The view may keep it as long as it shows it.
    virtual void boardAdded(const std::shared_ptr<TBoardModel>& board) = 0;
    /// The board leaves the collection.
    virtual void boardRemoved(TBoardModel& board) = 0;
    /// The board shown changed; nullptr when none is shown.
    virtual void currentChanged(TBoardModel* board) = 0;
    /// A remote pointer at board coordinates on the board shown.
    virtual void showPointer(TBoardModel& board, int x, int y, int pointerIndex) = 0;
    /// Read-only boards take no input and go back to browsing.
    virtual void setReadOnly(bool readOnly) = 0;
};

} // namespace whiteboard
