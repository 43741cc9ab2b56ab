#pragma once
// TXAuloraWhiteBoards: the room's whiteboards as the session sees them. It handles every board message, sends
// them, keeps the active board index and the board permission, and drives the boards through TBoardHost (the
// paint boxes are widgets; ui::TWhiteBoardBoxes keeps them). The server stores the boards and relays changes:
// boards are created and removed here only when its messages arrive.
//
// Main thread only, which is why the collection has no lock: received frames reach the handlers through the
// dispatcher on the main thread (the reader and the playback engine hand them over and wait), and the paint
// boxes raise their events there too. A nested event loop (a message box, the picture dialog) can still run a
// handler in the middle of another operation; the host therefore frees boards only from the event loop.

#include "protocol/TDM.h"
#include "whiteboard/BoardHost.h"
#include "whiteboard/PaintObject.h"

#include <QObject>

#include <memory>

namespace wire {
struct BoardState;
}

namespace whiteboard {

class TXAuloraWhiteBoards : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    /// Far above what a room server keeps (20 by default); every board is a widget, so a hostile board list
    /// must not be able to create them without end.
    static constexpr int kMaxBoards = 1000;

    /// Registers the board codes, sets the hub's board hooks and attaches the host's boards.
    TXAuloraWhiteBoards(protocol::TDM& tdm, std::unique_ptr<TBoardHost> host);
    ~TXAuloraWhiteBoards() override;

    protocol::TDM& tdm() { return m_tdm; }
    TBoardHost& host() { return *m_host; }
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

    // The paint boxes' events, forwarded by the host.
    /// OnPaintObject: tmPaint is a new local object, which takes the own user id; anything else a change.
    void objectPainted(TPaintObject* object, TMode mode);
    void objectDeleting(TPaintObject* object);
    void itemReordered(quint32 userId, int boardIndex, int objectId, int moveTo);
    void pointerMoved(int boardIndex, int pointerIndex, int x, int y, bool show);

    // Showing boards.
    /// Makes the board current (none for an unknown index) and asks for its content when it has not arrived.
    void ShowBoardByIndex(int index);
    /// The local user picked a board: show it and tell the room.
    void ChooseBoard(int index);
    /// The sync panel: below moderator, go to the board the room shows.
    void SyncToActiveBoard();

    /// Re-reads the board permission and playback mode (the hub's boardPermissionChanged hook).
    void UpdatePermission();
    /// Removes every board (room entry, reconnect).
    void Clear();

signals:
    /// The tool bars show only while the own user may write.
    void permissionChanged(bool mayWrite);

private:
    void registerHandlers();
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
    /// AddOrGetBoard with the own settings; false, with nothing done, for a size no board may have or a board
    /// beyond kMaxBoards.
    bool addBoard(TBoardInfo info, bool loaded, bool makeCurrent);
    bool receivedMarkup(bool visible) const { return visible || m_tdm.playback(); }
    bool maySend() const { return !m_tdm.playback(); }

    protocol::TDM& m_tdm;
    std::unique_ptr<TBoardHost> m_host;
    int m_activeBoard = 0;
    bool m_mayWrite = false;
    bool m_waitingForNewBoard = false;
};

} // namespace whiteboard
