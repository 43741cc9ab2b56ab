#pragma once
// TXAuloraWhiteBoards: the room's whiteboards as the session sees them. It holds the boards (TBoardModel, in
// creation order) and the one shown, handles every board message, sends them, keeps the active board index and
// the board permission, and turns the boards' announcements into messages. What shows the boards (the board
// area's paint boxes) is a TBoardView it tells of every change; without one the boards live just the same. The
// server stores the boards and relays changes: boards are created and removed here only when its messages arrive.
//
// Main thread only, which is why the collection has no lock: received frames reach the handlers through the
// dispatcher on the main thread (the reader and the playback engine hand them over and wait), and the boards
// raise their announcements there too. A nested event loop (a message box, the picture dialog) can still run a
// handler in the middle of another operation; a view therefore shares the boards it shows, so a board it is busy
// with outlives its removal from the collection.

#include "protocol/TDM.h"
#include "whiteboard/BoardHistory.h"
#include "whiteboard/BoardModel.h"
#include "whiteboard/BoardView.h"

#include <QObject>

#include <any>
#include <memory>
#include <vector>

namespace wire {
struct BoardState;
}

namespace whiteboard {

/// The boards as playback saves them (WhiteBoardsState.cpp).
struct TSavedBoards;

class TXAuloraWhiteBoards : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    /// Far above what a room server keeps (20 by default); a hostile board list must not be able to create boards
    /// (and their paint boxes) without end.
    static constexpr int kMaxBoards = 1000;

    /// Registers the board codes and sets the hub's board hooks; `view` shows the boards, or nothing does.
    explicit TXAuloraWhiteBoards(protocol::TDM& tdm, std::unique_ptr<TBoardView> view = nullptr);
    ~TXAuloraWhiteBoards() override;

    protocol::TDM& tdm() { return m_tdm; }

    // The boards.
    /// The board shown, or none.
    TBoardModel* Current() const { return m_current; }
    /// The index of the board shown, 0 when none is.
    int currentIndex() const { return m_current ? m_current->Index() : 0; }
    TBoardModel* First() const { return m_boards.empty() ? nullptr : m_boards.front().get(); }
    int Count() const { return static_cast<int>(m_boards.size()); }
    TBoardModel* FindByIndex(int index) const;
    TBoardModel* FindBySlide(quint32 presentationId, int slideNo) const;
    /// The boards in creation order.
    const std::vector<std::shared_ptr<TBoardModel>>& Boards() const { return m_boards; }
    /// Uses the board with that index, or creates it (not shown, behind the others); then sets whether its
    /// content has arrived and, with a picture and loaded, its background. True when it was created.
    bool AddOrGetBoard(const TBoardInfo& info, bool loaded, bool makeCurrent);
    /// Shows the board (none for nullptr) and hides the one shown before.
    void SetCurrent(TBoardModel* board);
    void Remove(TBoardModel* board);
    void RemoveByIndex(int index) { Remove(FindByIndex(index)); }
    void RemoveAll();
    bool ReadOnly() const { return m_readOnly; }
    /// Read-only boards take no input and return to browse mode.
    void SetReadOnly(bool on);
    void SetUseSmoothing(bool on);
    void SetEnablePencilWidth(bool on);
    /// Saves every board at its design size, numbered from 0, as folder/"<n> <title>" with ".bmp" (format 0),
    /// ".jpg" (1) or ".png" (anything else). False when a file could not be written.
    bool SaveAll(const QString& folder, int format) const;

    // The room.
    /// The board the room was last told to show (codes 156, 157, 81, 82); 0 before any.
    int activeBoardIndex() const { return m_activeBoard; }
    /// The own board permission outside playback: boards take input and the tool bars show.
    bool mayWrite() const { return m_mayWrite; }
    /// The own board permission, whatever the mode.
    bool hasBoardPermission() const { return m_tdm.ownPermissions().mayWriteBoards; }

    // Sending. Each frame carries the own user id and room; nothing is sent in playback.
    /// 56; needs the connection and the board permission.
    void SendPointer(int boardIndex, int x, int y, bool show, int pointerIndex);
    /// 80 (0 hidden, 1 shown, 2 erased); needs the connection and the board permission.
    void SendMarkup(int boardIndex, int state);
    /// 81 with no payload.
    void SendBoardSync();
    /// 82.
    void SendShowBoard(int boardIndex);
    /// 156. Not with an empty size. The picture travels as a JPEG at jpegQuality when it encodes; the wait window
    /// shows until the server's answer arrives.
    void SendNewBoard(const QString& title, int width, int height, TColor backColor, const QImage& picture,
                      int jpegQuality, bool markupVisible);
    /// 157 (boardToRemove -1: all but boardToShow); needs the board permission.
    void SendRemoveBoards(int boardToRemove, int boardToShow);
    /// 158: type 0 new (with its picture), 1 changed (without), 2 deleted (no stream).
    void SendObject(int updateType, const TPaintObject* object);
    /// 159 request; needs the connection.
    void RequestBoardState(int boardIndex);
    /// 161; needs the connection and the board permission.
    void SendReorder(int boardIndex, int objectId, int moveTo, int userId);

    /// The view's local pointer was shown or moved (x, y in board units).
    void pointerMoved(int boardIndex, int pointerIndex, int x, int y, bool show);

    // Showing boards.
    /// Makes the board current (none for an unknown index) and asks for its content when it has not arrived.
    void ShowBoardByIndex(int index);
    /// The local user picked a board: show it and tell the room.
    void ChooseBoard(int index);
    /// The sync panel: below moderator, go to the board the room shows.
    void SyncToActiveBoard();

    // Undo and redo of the own last actions on the board shown (adding, changing and deleting own objects). A
    // replayed step goes to the room as the ordinary board message; a step whose object went meanwhile is
    // skipped. Nothing happens without the board permission.
    /// True when a step was replayed.
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    /// Re-reads the board permission and playback mode (the hub's boardPermissionChanged hook).
    void UpdatePermission();
    /// Removes every board (room entry, reconnect).
    void Clear();

signals:
    /// The tool bars show only while the own user may write.
    void permissionChanged(bool mayWrite);
    /// What Undo and Redo can do changed.
    void historyChanged();

private:
    void registerHandlers();
    // Playback (WhiteBoardsState.cpp): the boards' saved states and the texts a search finds.
    void registerPlaybackSupport();
    std::any saveState();
    void restoreState(const std::any& saved);
    std::shared_ptr<TBoardModel> createBoard(const TBoardInfo& info, bool loaded);
    // The boards' announcements.
    /// OnPaintObject: tmPaint is a new local object, which takes the own user id; anything else a change.
    void objectPainted(TPaintObject* object, TMode mode);
    void objectDeleting(TPaintObject* object);
    void itemReordered(quint32 userId, int boardIndex, int objectId, int moveTo);
    bool refused(const protocol::Message& m);
    void onPointer(const protocol::Message& m);
    void onBoardList(const protocol::Message& m);
    void onMarkup(const protocol::Message& m);
    void onShowBoard(const protocol::Message& m);
    void onNewBoard(const protocol::Message& m);
    void onRemoveBoards(const protocol::Message& m);
    void onPaintObject(const protocol::Message& m);
    void onBoardState(const protocol::Message& m);
    void onReorder(const protocol::Message& m);
    void applyBoardState(const wire::BoardState& state);
    bool replay(bool undo);
    bool replayStep(TBoardModel& board, const TBoardHistory::Step& step, bool undo);
    wire::Bytes streamOf(const TPaintObject& object, bool withPicture) const;
    /// AddOrGetBoard with the own settings; false, with nothing done, for a size no board may have or a board
    /// beyond kMaxBoards.
    bool addBoard(TBoardInfo info, bool loaded, bool makeCurrent);
    bool receivedMarkup(bool visible) const { return visible || m_tdm.playback(); }
    bool maySend() const { return !m_tdm.playback(); }

    protocol::TDM& m_tdm;
    std::vector<std::shared_ptr<TBoardModel>> m_boards;
    // Goes before the boards: its paint boxes still use them while they go.
    std::unique_ptr<TBoardView> m_view;
    TBoardModel* m_current = nullptr;
    bool m_readOnly = false;
    int m_activeBoard = 0;
    bool m_mayWrite = false;
    bool m_waitingForNewBoard = false;
    /// What the last saved state held, so the next one shares what did not change.
    std::shared_ptr<const TSavedBoards> m_lastSaved;
    TBoardHistory m_history;
    // While a step is replayed its own announcements are not recorded again.
    bool m_replaying = false;
};

} // namespace whiteboard
