// Codes of rooms: the room list, room entry and the room's service record.

#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"

namespace roomd {

namespace {

using wire::Msg;

void onRoomList(TRequest& r) {
    const auto rooms = r.server.store().rooms();
    wire::ByteWriter w(rooms.size() * wire::RoomListEntry::kSize);
    for (const auto& room : rooms) {
        wire::RoomListEntry e;
        e.setRoom(room.number);
        e.setName(room.name);
        e.setPrivate(room.isPrivate);
        e.setAccess(static_cast<std::int32_t>(room.access));
        e.write(w);
    }
    r.client.reply(r.header.command, rooms.empty() ? kStatusNoItems : kStatusOk, w.buffer());
}

void onRoomEnter(TRequest& r) {
    const std::int32_t number = readRoomEntry(r.payload);
    const auto info = r.server.store().findRoom(number);
    if (!info) {
        r.client.reply(r.header.command, kStatusInvalidRoom);
        return;
    }
    // A breakout room admits whom its main room admits, with the same roles.
    const auto role = r.server.store().roomRole(r.client.userId(), info->mainRoom != 0 ? info->mainRoom : number);
    if (info->access != TRoomAccess::Open || (info->isPrivate && !role)) {
        r.client.reply(r.header.command, kStatusNoPermission);
        return;
    }
    // Rooms outlive a leave (only the sweep frees them), so the room left is still there for the notice below.
    const TRoom* left = r.client.room();
    const TRoom& room = r.server.enterRoom(r.client, *info, role.value_or(0));
    // A live room's audio settings are newer than the stored ones, whose write may still be on its way.
    TRoomInfo live = *info;
    live.codecIndex = room.settings().codecIndex;
    live.talkerLimit = room.settings().talkerLimit;
    wire::ByteWriter w(wire::kRoomEntryPrefixSize + wire::RoomRecord::kSize + wire::UserRecord::kSize);
    w.zeros(wire::kRoomEntryPrefixSize);
    roomRecord(live).write(w);
    r.client.userRecord(role.value_or(0)).write(w);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
    // Moderators watching breakout rooms hear of the move once the mover has its answer.
    r.server.announceMove(r.client.userId(), left, room);
}

// Code 152: the base address of participant pictures is the HTTP endpoint on the address this client reached.
void onServiceRecord(TRequest& r) {
    wire::ServiceRecord rec;
    rec.setPictureBaseAddress("http://" + r.client.connection().localAddress() + ":" +
                              std::to_string(r.server.httpPort()));
    wire::ByteWriter w(wire::ServiceRecord::kSize);
    rec.write(w);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

} // namespace

void addRoomHandlers(TDispatcher& d) {
    d.add(Msg::msgRoomList, onRoomList, {0, TTraffic::Query});
    d.add(Msg::msgRoomEnter, onRoomEnter, {4, TTraffic::Query});
    d.add(Msg::msgServiceRecord, onServiceRecord, {0, TTraffic::Query});
}

} // namespace roomd
