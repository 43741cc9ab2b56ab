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

// Code 158. An object that the update creates (a new one, or a change to one the board does not hold) is
// credited to its sender: one carrying another user's id is refused and reaches nobody. Changes and removals
// of objects the board holds may come from anybody with the board permission.
void onPaintObject(TRequest& r) {
    if (!boardWriter(r))
        return;
    wire::ByteReader in(r.payload);
    const auto update = wire::PaintObjectUpdate::read(in);
    const auto& rec = update.record;
    TBoard* board = boards(r).find(rec.boardIndex());
    if (!board)
        return;
    switch (rec.updateType()) {
    case wire::ObjectRecord::New:
    case wire::ObjectRecord::Changed: {
        const bool creates = rec.updateType() == wire::ObjectRecord::New || !board->holds(rec.userId(), rec.objectId());
        if (creates && rec.userId() != r.client.userId()) {
            refuse(r, kStatusNoBoardPermission);
            return;
        }
        if (boards(r).apply(*board, rec, update.stream) != TObjectResult::Applied) {
            refuse(r, kStatusOperationFailed);
            return;
        }
        break;
    }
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

// Code 56, many a second while a pointer moves: from a member without the board permission it is dropped
// without an answer. Only the newest position of each sender matters to a receiver that falls behind.
void onPointer(TRequest& r) {
    TParticipant* p = member(r);
    if (!p || (!p->isModerator() && !p->mayWriteOnBoards()))
        return;
    const auto rec = readRecord<wire::BoardPointerRecord>(r.payload);
    roomOf(r).relay(r.client, r.header, rec.raw(), TAudience::AllButSender, 0, TDelivery::Superseding);
}

// A board picture, in a new board or in an object, may be as large as a board may hold. A client may offer a
// larger one: it is thrown away as it arrives and refused like a full board.
TCodeRule pictureRule(std::size_t fixedBytes, const TBoardLimits& limits) {
    return {fixedBytes + limits.maxBoardBytes, TTraffic::Board, true};
}

} // namespace

void addBoardHandlers(TDispatcher& d, const TBoardLimits& limits) {
    d.add(Msg::msgBoardList, onBoardList, {1, TTraffic::Query});
    d.add(Msg::BoardMarkup, onMarkup, {wire::BoardMarkupRecord::kSize, TTraffic::Board});
    d.add(Msg::BoardSync, onBoardSync, {0, TTraffic::Query});
    d.add(Msg::ShowBoard, onShowBoard, {4, TTraffic::Board});
    d.add(Msg::NewBoard, onNewBoard, pictureRule(wire::NewBoardRecord::kFixedBytes, limits));
    d.add(Msg::RemoveBoards, onRemoveBoards, {wire::RemoveBoardsRecord::kSize, TTraffic::Board});
    d.add(Msg::PaintObjectUpdate, onPaintObject, pictureRule(wire::ObjectRecord::kSize, limits));
    d.add(Msg::BoardState, onBoardState, {4, TTraffic::Query});
    d.add(Msg::ReorderObject, onReorder, {wire::ReorderObjectRecord::kSize, TTraffic::Board});
    d.add(Msg::BoardPointer, onPointer, {wire::BoardPointerRecord::kSize, TTraffic::Superseding});
}

} // namespace roomd
