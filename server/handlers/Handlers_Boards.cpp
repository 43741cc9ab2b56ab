// Whiteboards: the server keeps every board of the room for late joiners and relays changes.
//
// Changes (80, 156, 157, 158, 161) need the board permission: moderators, or a participant a moderator gave
// it to (code 42); anybody else gets status 27 back and nothing changes. A new board (156) and removals (157)
// go to everybody, the sender included, because clients create and remove boards only on receipt; objects,
// markup, reordering, the shown board and pointers go to the others, who apply them; the sender has already.
// Messages naming a board the room does not hold are dropped, as clients drop them.

#include "server/Log.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"

namespace roomd {

namespace {

using wire::Msg;

// Board sizes are pixels of the board's design size; anything beyond this is not a board a client can show.
constexpr std::int32_t kMaxBoardSide = 16384;

TParticipant* boardWriter(TRequest& r) {
    TParticipant* p = member(r);
    if (p && !p->isModerator() && !p->mayWriteOnBoards()) {
        refuse(r, kStatusNoBoardPermission);
        return nullptr;
    }
    return p;
}

TBoardSet& boards(TRequest& r) {
    return roomOf(r).boards();
}

void onNewBoard(TRequest& r) {
    if (!boardWriter(r))
        return;
    wire::ByteReader in(r.payload);
    auto request = wire::NewBoardRecord::read(in);
    if (request.width <= 0 || request.height <= 0 || request.width > kMaxBoardSide || request.height > kMaxBoardSide) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    // The creator is whoever sent it, whatever the record says.
    const TBoard* board = boards(r).create(std::move(request), r.client.userId());
    if (!board) {
        refuse(r, kStatusOperationFailed);
        return;
    }
    wire::ByteWriter out;
    board->description().write(out);
    roomOf(r).relay(r.client, r.header, out.buffer(), TAudience::Everyone);
}

void onRemoveBoards(TRequest& r) {
    if (!boardWriter(r))
        return;
    if (!boards(r).remove(readRecord<wire::RemoveBoardsRecord>(r.payload))) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    roomOf(r).relay(r.client, r.header, leading(r.payload, wire::RemoveBoardsRecord::kSize), TAudience::Everyone);
}

// Code 158. A new object must carry the sender's own user id, as every client gives its new objects.
void onPaintObject(TRequest& r) {
    if (!boardWriter(r))
        return;
    wire::ByteReader in(r.payload);
    const auto update = wire::PaintObjectUpdate::read(in);
    const auto& rec = update.record;
    TBoard* board = boards(r).find(rec.boardIndex());
    if (!board || (rec.updateType() == wire::ObjectRecord::New && rec.userId() != r.client.userId()))
        return;
    switch (rec.updateType()) {
    case wire::ObjectRecord::New:
    case wire::ObjectRecord::Changed:
        if (board->apply(rec, update.stream, boards(r).limits()) != TObjectResult::Applied) {
            logLine("%s board %d is full", r.client.describe().c_str(), rec.boardIndex());
            refuse(r, kStatusOperationFailed);
            return;
        }
        break;
    case wire::ObjectRecord::Deleted:
        if (!board->remove(rec.userId(), rec.objectId()))
            return;
        break;
    default:
        return;
    }
    roomOf(r).relay(r.client, r.header, leading(r.payload, in.pos()), TAudience::AllButSender);
}

void onReorder(TRequest& r) {
    if (!boardWriter(r))
        return;
    const auto rec = readRecord<wire::ReorderObjectRecord>(r.payload);
    TBoard* board = boards(r).find(rec.boardIndex());
    if (board && board->reorder(rec.userId(), rec.objectId(), rec.moveTo()))
        roomOf(r).relay(r.client, r.header, rec.raw(), TAudience::AllButSender);
}

void onMarkup(TRequest& r) {
    if (!boardWriter(r))
        return;
    const auto rec = readRecord<wire::BoardMarkupRecord>(r.payload);
    TBoard* board = boards(r).find(rec.boardIndex());
    if (!board)
        return;
    switch (rec.state()) {
    case wire::BoardMarkupRecord::Hidden:
    case wire::BoardMarkupRecord::Shown:
        board->setMarkupVisible(rec.state() == wire::BoardMarkupRecord::Shown);
        break;
    case wire::BoardMarkupRecord::Erased:
        board->clearObjects();
        break;
    default:
        return;
    }
    roomOf(r).relay(r.client, r.header, rec.raw(), TAudience::AllButSender);
}

void onShowBoard(TRequest& r) {
    if (member(r) && boards(r).show(readI32(r.payload)))
        roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::AllButSender);
}

void onBoardSync(TRequest& r) {
    if (member(r))
        replyI32(r, boards(r).activeIndex());
}

void onBoardList(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, boards(r).list());
}

void onBoardState(TRequest& r) {
    if (!member(r))
        return;
    const TBoard* board = boards(r).find(readI32(r.payload));
    if (!board) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    wire::ByteWriter w(board->stateBytes(false));
    board->writeState(w, false);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

void onPointer(TRequest& r) {
    if (member(r)) {
        const auto rec = readRecord<wire::BoardPointerRecord>(r.payload);
        roomOf(r).relay(r.client, r.header, rec.raw(), TAudience::AllButSender);
    }
}

} // namespace

void addBoardHandlers(TDispatcher& d) {
    d.add(Msg::msgBoardList, onBoardList);
    d.add(Msg::BoardMarkup, onMarkup);
    d.add(Msg::BoardSync, onBoardSync);
    d.add(Msg::ShowBoard, onShowBoard);
    d.add(Msg::NewBoard, onNewBoard);
    d.add(Msg::RemoveBoards, onRemoveBoards);
    d.add(Msg::PaintObjectUpdate, onPaintObject);
    d.add(Msg::BoardState, onBoardState);
    d.add(Msg::ReorderObject, onReorder);
    d.add(Msg::BoardPointer, onPointer);
}

} // namespace roomd
