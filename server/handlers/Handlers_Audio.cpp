// Remote audio control (code 122): a moderator's request to one participant and that participant's reply. The
// record names both (requester, target); it goes to the other of the two only, never back to its sender and
// never to anybody else.

#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "wire/AudioRecords.h"

namespace roomd {

namespace {

using wire::Msg;

// Dropped, without an answer, unless the sender is one of the two, both are in the room, and the requester has
// moderator rights now: a participant can neither read nor change another's audio, and a reply cannot be aimed
// at somebody who never had the right to ask.
void onRemoteAudio(TRequest& r) {
    TParticipant* sender = member(r);
    if (!sender)
        return;
    const auto record = readRecord<wire::RemoteAudioRecord>(r.payload);
    const std::int32_t self = sender->userId();
    if (record.requester() == record.target() || (self != record.requester() && self != record.target()))
        return;
    TRoom& room = roomOf(r);
    const TParticipant* requester = room.find(record.requester());
    const std::int32_t other = self == record.requester() ? record.target() : record.requester();
    if (!requester || !requester->isModerator() || !room.find(other))
        return;
    room.relay(r.client, r.header, leading(r.payload, wire::RemoteAudioRecord::kSize), TAudience::OneUser, other);
}

} // namespace

void addAudioHandlers(TDispatcher& d) {
    d.add(Msg::msgRemoteAudio, onRemoteAudio, {wire::RemoteAudioRecord::kSize, TTraffic::Control});
}

} // namespace roomd
