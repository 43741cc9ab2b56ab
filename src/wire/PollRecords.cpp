#include "wire/PollRecords.h"

namespace wire {

namespace {

// Fixed records one after the other until the bytes run out; a record cut short ends the run.
template <typename TRecord>
std::vector<TRecord> readUntilEnd(ByteReader& r) {
    std::vector<TRecord> out;
    out.reserve(r.remaining() / TRecord::kSize);
    while (r.remaining() >= TRecord::kSize) {
        TRecord rec;
        rec.read(r);
        out.push_back(rec);
    }
    r.skip(r.remaining());
    return out;
}

} // namespace

PollAnswer PollAnswer::read(ByteReader& r) {
    PollAnswer a;
    a.pollerId = r.i32();
    a.answer = r.i32();
    return a;
}

void PollAnswer::write(ByteWriter& w) const {
    w.i32(pollerId);
    w.i32(answer);
}

RoomMove RoomMove::read(ByteReader& r) {
    RoomMove m;
    m.userId = r.i32();
    m.room = r.i32();
    return m;
}

void RoomMove::write(ByteWriter& w) const {
    w.i32(userId);
    w.i32(room);
}

RoomChange RoomChange::read(ByteReader& r) {
    RoomChange c;
    c.roomLeft = r.i32();
    c.roomEntered = r.i32();
    return c;
}

void RoomChange::write(ByteWriter& w) const {
    w.i32(roomLeft);
    w.i32(roomEntered);
}

std::vector<RoomRecord> readRoomRecords(ByteReader& r) {
    return readUntilEnd<RoomRecord>(r);
}

RoomMembers RoomMembers::read(ByteReader& r) {
    RoomMembers m;
    m.room = r.i32();
    m.members = readUntilEnd<UserRecord>(r);
    return m;
}

void RoomMembers::write(ByteWriter& w) const {
    w.i32(room);
    for (const UserRecord& u : members)
        u.write(w);
}

} // namespace wire
