/*
 * Helpers that serialise room and user records into payload bytes, plus a session client core with
 * the poll and breakout subsystems attached. PollClient::deliver hands a frame to the core and
 * then flushes posted events, so the window messages the frame causes are recorded before count
 * tallies them. enter builds a room-entry payload for the own user and passes it through deliver.
 */
#include "PollTestKit.h"

#include <QCoreApplication>

#include <algorithm>

namespace pollstest {

wire::RoomRecord roomRecord(std::int32_t number, const std::string& name) {
    wire::RoomRecord r;
    r.setRoom(number);
    r.setName(name);
    return r;
}

wire::UserRecord userRecord(std::int32_t id, const std::string& name) {
    wire::UserRecord u;
    u.setUserId(id);
    u.setFullName(name);
    return u;
}

wire::Bytes roomList(const std::vector<wire::RoomRecord>& rooms) {
    wire::ByteWriter w;
    for (const auto& r : rooms)
        r.write(w);
    return w.take();
}

wire::Bytes roomMembers(std::int32_t room, const std::vector<wire::UserRecord>& members) {
    wire::ByteWriter w;
    wire::RoomMembers{room, members}.write(w);
    return w.take();
}

// Two 32-bit values in order, the shape of several notices the tests send.
wire::Bytes pair(std::int32_t a, std::int32_t b) {
    wire::ByteWriter w;
    w.i32(a);
    w.i32(b);
    return w.take();
}

// m_client is declared before the subsystem pointers, so it already exists when tdm() is called
// here.
PollClient::PollClient()
    : m_polls(&tdm().addSubsystem<polls::TPollSession>(tdm())),
      m_breakout(&tdm().addSubsystem<polls::TBreakoutRooms>(tdm())) {}

void PollClient::enter(std::int32_t room, bool moderator) {
    wire::UserRecord own = userRecord(kOwnId, "Own User");
    own.setRoom(room);
    // Role 1000 marks the own user as moderator, and 0 as an ordinary member.
    own.setAccountRole(moderator ? 1000 : 0);
    wire::ByteWriter w;
    // A zero-filled prefix of kRoomEntryPrefixSize bytes comes before the room and user records.
    w.zeros(wire::kRoomEntryPrefixSize);
    roomRecord(room, "Room").write(w);
    own.write(w);
    deliver(75, kOwnId, w.take());
}

void PollClient::deliver(std::uint16_t code, std::int32_t userId, const wire::Bytes& payload, std::uint16_t status) {
    testing_support::deliverFrame(tdm(), code, userId, payload, status);
    // Flushing here lets the queued window messages reach the client's record before the test
    // counts them.
    QCoreApplication::sendPostedEvents();
}

int PollClient::count(protocol::WM message) const {
    const auto& seen = m_client.messages();
    return static_cast<int>(std::count(seen.begin(), seen.end(), message));
}

} // namespace pollstest
