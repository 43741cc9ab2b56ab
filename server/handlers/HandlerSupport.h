#pragma once
// What the handlers of a room share: finding the sender's membership and checking its rights. Rights always come
// from the server's own state of the sender, never from what a payload claims.

#include "server/handlers/Dispatcher.h"
#include "server/protocol/Status.h"
#include "server/store/Store.h"
#include "wire/LoginRecords.h"

namespace roomd {

class TParticipant;
class TRoom;

/// The sender as a member of its room; null outside a room (the frame is then dropped).
TParticipant* member(TRequest& r);
/// The sender when it has moderator rights; otherwise status 31 goes back with the request's code and null is
/// returned.
TParticipant* moderator(TRequest& r);
/// The sender when it may change the boards (a moderator, or given the right with code 42); otherwise status 27
/// goes back with the request's code and null is returned.
TParticipant* boardWriter(TRequest& r);
/// The sender's room; only valid after member() or moderator() returned a participant.
TRoom& roomOf(TRequest& r);
/// Answers the request with its own code, a status and no payload.
void refuse(TRequest& r, std::uint16_t status);
/// Answers the request with its own code, status 0 and one i32.
void replyI32(TRequest& r, std::int32_t value);
/// The room record of a stored room, as room entry and the breakout-room list send it.
wire::RoomRecord roomRecord(const TRoomInfo& info);

} // namespace roomd
