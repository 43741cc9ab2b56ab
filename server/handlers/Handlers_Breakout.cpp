// Breakout rooms (133-137, 140). A breakout room is a stored room of its own, numbered below 1000, that belongs
// to a main room; participants enter it with the normal room entry (75) when a moderator tells them to (137).
// Everything here works on the family of the sender's room: its main room and that room's breakout rooms, so a
// moderator in one breakout room still sees and moves everybody of the class. Only moderators may create, list
// and move (status 31 otherwise); a main room whose breakout_allowed is off refuses new breakout rooms.

#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "wire/PollRecords.h"
#include "wire/Text.h"

namespace roomd {

namespace {

using wire::Msg;

// True when the room is the sender's main room or one of its breakout rooms.
bool inFamily(TRequest& r, std::int32_t room) {
    const std::int32_t main = roomOf(r).mainRoom();
    if (room == main)
        return true;
    const auto info = r.server.store().findRoom(room);
    return info && info->mainRoom == main;
}

// Code 133: create one; the answer (no payload) makes the client ask for the list again.
void onCreate(TRequest& r) {
    if (!moderator(r))
        return;
    wire::ByteReader reader(r.payload);
    std::string name = wire::FixedText::read(reader, wire::kBreakoutNameCapacity);
    const auto main = r.server.store().findRoom(roomOf(r).mainRoom());
    if (!main || !main->breakoutAllowed) {
        refuse(r, kStatusNotAllowed);
        return;
    }
    const auto created = r.server.createBreakoutRoom(roomOf(r), std::move(name));
    r.client.reply(r.header.command, created ? kStatusOk : kStatusOperationFailed);
}

// Code 134: the room records of the family's breakout rooms (never the main room).
void onList(TRequest& r) {
    if (!moderator(r))
        return;
    const auto rooms = r.server.store().breakoutRooms(roomOf(r).mainRoom());
    wire::ByteWriter w(rooms.size() * wire::RoomRecord::kSize);
    for (const auto& room : rooms)
        roomRecord(room).write(w);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

// Code 135: who is in one room of the family now.
void onMembers(TRequest& r) {
    if (!moderator(r))
        return;
    wire::RoomMembers members;
    members.room = readI32(r.payload);
    if (!inFamily(r, members.room)) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    if (const TRoom* room = r.server.liveRoom(members.room))
        for (const auto& p : room->participants())
            members.members.push_back(p->client().userRecord(p->record().roleValue()));
    wire::ByteWriter w(4 + members.members.size() * wire::UserRecord::kSize);
    members.write(w);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

// Code 137: the instruction goes to the participant, whose client enters the room itself.
void onMove(TRequest& r) {
    if (!moderator(r))
        return;
    wire::ByteReader reader(r.payload);
    const auto move = wire::readPair<wire::RoomMove>(reader);
    TMainChannel* target = r.server.findUser(move.userId);
    const TRoom* targetRoom = target ? target->room() : nullptr;
    if (!targetRoom || targetRoom->mainRoom() != roomOf(r).mainRoom() || !inFamily(r, move.room)) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    const auto payload = leading(r.payload, wire::kPairSize);
    target->send(targetRoom->frame(r.header.command, r.client.userId(), r.header.sentAt, kStatusOk, payload));
}

// Code 140: whether moderators of this room may make breakout rooms.
void onAvailable(TRequest& r) {
    if (!member(r))
        return;
    const auto info = r.server.store().findRoom(roomOf(r).mainRoom());
    const std::uint8_t available = info && info->breakoutAllowed ? 1 : 0;
    r.client.reply(r.header.command, kStatusOk, std::span(&available, 1));
}

} // namespace

void addBreakoutHandlers(TDispatcher& d) {
    d.add(Msg::msgBreakout133, onCreate, {wire::FixedText::size(wire::kBreakoutNameCapacity), TTraffic::Control});
    d.add(Msg::msgBreakout134, onList, {0, TTraffic::Query});
    d.add(Msg::msgBreakout135, onMembers, {4, TTraffic::Query});
    d.add(Msg::msgBreakout137, onMove, {wire::kPairSize, TTraffic::Control});
    d.add(Msg::msgBreakoutQuery, onAvailable, {0, TTraffic::Query});
}

} // namespace roomd
