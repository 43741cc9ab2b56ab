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
