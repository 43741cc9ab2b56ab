/*
 * Connects the board collection to the hub and the network: the constructor attaches the view,
 * registers the message handlers and playback support, and installs hub hooks that the destructor
 * empties again. Each Send method fills a wire record and hands its raw bytes to the hub. It does
 * nothing in playback, and some methods also need the connection or the board permission. The
 * boards' announcements come back through objectPainted, objectDeleting and itemReordered. They
 * become object frames and, for the user's own objects outside a replay, undo history steps. The
 * showing, permission and clearing methods keep the current board, the read-only state and the
 * history signal in step.
 */
#include "whiteboard/WhiteBoards.h"

#include "protocol/MessageCatalogue.h"
#include "whiteboard/JpegCodec.h"
#include "wire/BoardRecords.h"

#include <QCoreApplication>

namespace whiteboard {

using protocol::code;
using protocol::Msg;

TXAuloraWhiteBoards::TXAuloraWhiteBoards(protocol::TDM& tdm, std::unique_ptr<TBoardView> view)
    : m_tdm(tdm), m_view(std::move(view)) {
    if (m_view)
        m_view->attach(this);
    registerHandlers();
    registerPlaybackSupport();
    // These lambdas capture this, so the destructor resets every hook; otherwise the hub would
    // call into a destroyed collection.
    tdm.hooks().clearWhiteboards = [this] { Clear(); };
    tdm.hooks().boardPermissionChanged = [this] { UpdatePermission(); };
    // A presentation page already on a board is shown from there instead of asking for another board.
    tdm.hooks().showSlideBoard = [this](std::int32_t presentationId, std::int32_t page) {
        const TBoardModel* board = FindBySlide(static_cast<quint32>(presentationId), page);
        if (board)
            ChooseBoard(board->Index());
        return board != nullptr;
    };
    // Runs last so that the initial read-only state and the permissionChanged signal match the
    // permission and playback mode at construction.
    UpdatePermission();
}

TXAuloraWhiteBoards::~TXAuloraWhiteBoards() {
    m_tdm.hooks().clearWhiteboards = {};
    m_tdm.hooks().boardPermissionChanged = {};
    m_tdm.hooks().showSlideBoard = {};
    // Detaching leaves the view without a pointer back to a collection that is going away.
    if (m_view)
        m_view->attach(nullptr);
}

// Sending ---------------------------------------------------------------------------------------------------------

void TXAuloraWhiteBoards::SendPointer(int boardIndex, int x, int y, bool show, int pointerIndex) {
    if (!maySend() || !m_tdm.connected() || !hasBoardPermission())
        return;
    wire::BoardPointerRecord r;
    r.setBoardIndex(boardIndex);
    r.setX(x);
    r.setY(y);
    r.setShow(show);
    r.setPointerIndex(pointerIndex);
    m_tdm.send(code(Msg::BoardPointer), {r.raw()});
}

void TXAuloraWhiteBoards::SendMarkup(int boardIndex, int state) {
    if (!maySend() || !m_tdm.connected() || !hasBoardPermission())
        return;
    wire::BoardMarkupRecord r;
    r.setBoardIndex(boardIndex);
    r.setState(state);
    m_tdm.send(code(Msg::BoardMarkup), {r.raw()});
}

void TXAuloraWhiteBoards::SendBoardSync() {
    if (maySend())
        m_tdm.send(code(Msg::BoardSync));
}

void TXAuloraWhiteBoards::SendShowBoard(int boardIndex) {
    if (maySend())
        m_tdm.sendI32(code(Msg::ShowBoard), boardIndex);
}

void TXAuloraWhiteBoards::SendNewBoard(const QString& title, int width, int height, TColor backColor,
                                       const QImage& picture, int jpegQuality, bool markupVisible) {
    // Without a connection nothing would answer, and the wait window would stay.
    if (!maySend() || width == 0 || height == 0 || !m_tdm.connected())
        return;
    wire::NewBoardRecord r;
    r.width = width;
    r.height = height;
    r.backColor = backColor;
    r.markupVisible = markupVisible;
    r.setTitle(title.toStdString());
    r.creatorId = m_tdm.ownUserId();
    if (!picture.isNull()) {
        // When encoding fails the bytes are empty, so hasPicture stays false and the board is
        // announced without a background.
        r.picture = encodeJpeg(picture, jpegQuality);
        r.hasPicture = !r.picture.empty();
    }
    // Reserves room up front. For example, a 10-byte title and a 5000-byte picture reserve 5074
    // bytes.
    wire::ByteWriter w(64 + r.title.size() + r.picture.size());
    r.write(w);
    // Set before the frame goes out. Clear drops it again when the connection starts over.
    m_waitingForNewBoard = true;
    // The participants acknowledge the new board (code 55) as it reaches them; the marks start over.
    if (m_tdm.hooks().clearAcknowledgements)
        m_tdm.hooks().clearAcknowledgements();
    m_tdm.prompt().showProgress(QCoreApplication::translate("Messages", "Please wait..."));
    m_tdm.send(code(Msg::NewBoard), {w.buffer()});
}

void TXAuloraWhiteBoards::SendRemoveBoards(int boardToRemove, int boardToShow) {
    if (!maySend() || !hasBoardPermission())
        return;
    wire::RemoveBoardsRecord r;
    r.setBoardToRemove(boardToRemove);
    r.setBoardToShow(boardToShow);
    m_tdm.send(code(Msg::RemoveBoards), {r.raw()});
}

void TXAuloraWhiteBoards::SendObject(int updateType, const TPaintObject* object) {
    if (!maySend() || !object)
        return;
    wire::Bytes stream;
    // A change leaves the picture out: every receiver keeps the one it already has.
    if (updateType != wire::ObjectRecord::Deleted)
        stream = object->toStream(updateType == wire::ObjectRecord::New, m_tdm.settings().ImageObjectCompression);
    wire::ObjectRecord r;
    r.setUserId(object->UserId());
    r.setUpdateType(updateType);
    r.setBoardIndex(object->BoardIndex());
    r.setObjectId(object->ObjectId());
    // The flag follows the object's kind, even when the stream leaves the picture out.
    r.setPicture(object->Kind() == TPaintObjectKind::pkImage);
    wire::ByteWriter w(wire::ObjectRecord::kSize + stream.size());
    wire::writeBoardObject(w, r, stream);
    m_tdm.send(code(Msg::PaintObjectUpdate), {w.buffer()});
}

void TXAuloraWhiteBoards::RequestBoardState(int boardIndex) {
    if (maySend() && m_tdm.connected())
        m_tdm.sendI32(code(Msg::BoardState), boardIndex);
}

void TXAuloraWhiteBoards::SendReorder(int boardIndex, int objectId, int moveTo, int userId) {
    if (!maySend() || !m_tdm.connected() || !hasBoardPermission())
        return;
    wire::ReorderObjectRecord r;
    r.setBoardIndex(boardIndex);
    r.setObjectId(objectId);
    r.setMoveTo(moveTo);
    r.setUserId(userId);
    m_tdm.send(code(Msg::ReorderObject), {r.raw()});
}

// The boards' announcements ---------------------------------------------------------------------------------------

void TXAuloraWhiteBoards::objectPainted(TPaintObject* object, TMode mode) {
    if (!object)
        return;
    // Any mode other than tmPaint is a change to an existing object. Only the user's own objects
    // are recorded, never steps being replayed, and nothing is recorded in playback.
    if (mode != TMode::tmPaint) {
        SendObject(wire::ObjectRecord::Changed, object);
        if (!m_replaying && object->UserId() == m_tdm.ownUserId() && maySend()) {
            m_history.changed(object->BoardIndex(), object->UserId(), object->ObjectId(), streamOf(*object, false));
            emit historyChanged();
        }
        return;
    }
    // A board made by someone else draws with its creator's id; what this user draws is keyed by the own id,
    // which the server insists on for new objects.
    object->SetUserId(m_tdm.ownUserId());
    SendObject(wire::ObjectRecord::New, object);
    if (!m_replaying && maySend()) {
        m_history.added(object->BoardIndex(), object->UserId(), object->ObjectId(), streamOf(*object, true));
        emit historyChanged();
    }
}

void TXAuloraWhiteBoards::objectDeleting(TPaintObject* object) {
    if (!hasBoardPermission())
        return;
    SendObject(wire::ObjectRecord::Deleted, object);
    if (!m_replaying && object->UserId() == m_tdm.ownUserId() && maySend()) {
        // The full stream, picture included, is kept so that undoing the deletion can rebuild the
        // object.
        m_history.deleting(object->BoardIndex(), object->UserId(), object->ObjectId(), streamOf(*object, true));
        emit historyChanged();
    }
}

void TXAuloraWhiteBoards::itemReordered(quint32 userId, int boardIndex, int objectId, int moveTo) {
    if (hasBoardPermission())
        SendReorder(boardIndex, objectId, moveTo, static_cast<int>(userId));
}

void TXAuloraWhiteBoards::pointerMoved(int boardIndex, int pointerIndex, int x, int y, bool show) {
    SendPointer(boardIndex, x, y, show, pointerIndex);
}

// Showing boards --------------------------------------------------------------------------------------------------

void TXAuloraWhiteBoards::ShowBoardByIndex(int index) {
    TBoardModel* board = FindByIndex(index);
    // Returning early for the board already shown avoids a second state request, even when its
    // content has not arrived yet.
    if (board && board == m_current)
        return;
    SetCurrent(board);
    if (board && !board->BoardLoaded())
        RequestBoardState(index);
}

void TXAuloraWhiteBoards::ChooseBoard(int index) {
    TBoardModel* board = FindByIndex(index);
    if (!board)
        return;
    SetCurrent(board);
    // Unlike ShowBoardByIndex, this announces the choice to the room even when the board is
    // already current.
    SendShowBoard(index);
    if (!board->BoardLoaded())
        RequestBoardState(index);
}

void TXAuloraWhiteBoards::SyncToActiveBoard() {
    // A moderator sets the room's board and is not moved to it.
    if (!m_tdm.moderator())
        ShowBoardByIndex(m_activeBoard);
}

void TXAuloraWhiteBoards::UpdatePermission() {
    // Permission alone is not enough: with permission during playback, m_mayWrite is false and the
    // boards turn read-only.
    m_mayWrite = hasBoardPermission() && !m_tdm.playback();
    SetReadOnly(!m_mayWrite);
    emit permissionChanged(m_mayWrite);
}

void TXAuloraWhiteBoards::Clear() {
    RemoveAll();
    // RemoveAll already forgets each board's steps. Clearing afterwards empties whatever history
    // is left, and the signal then reports that nothing can be undone.
    m_history.clear();
    emit historyChanged();
    m_activeBoard = 0;
    // An answer to a request of the old connection never comes.
    m_waitingForNewBoard = false;
}

} // namespace whiteboard
