/*
 * Helpers that handlers call to resolve the sender's participant and check its rights before
 * acting, plus reply builders. moderator and boardWriter build on member; when a right is missing
 * they send a refusal carrying the request's own code and return null, so callers simply return on
 * null. roomOf dereferences the client's room unchecked, so it is valid only after a non-null
 * participant.
 */
#include "server/handlers/HandlerSupport.h"

#include "server/Log.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"

namespace roomd {

TParticipant* member(TRequest& r) {
    return r.client.participant();
}

TParticipant* moderator(TRequest& r) {
    TParticipant* p = member(r);
    // A sender in no room yields null here with no reply sent.
    if (p && !p->isModerator()) {
        logLine("%s code %u refused: no moderator rights", r.client.describe().c_str(), r.header.command);
        refuse(r, kStatusNotAllowed);
        return nullptr;
    }
    return p;
}

TParticipant* boardWriter(TRequest& r) {
    TParticipant* p = member(r);
    // Moderators pass even without the board right.
    if (p && !p->isModerator() && !p->mayWriteOnBoards()) {
        refuse(r, kStatusNoBoardPermission);
        return nullptr;
    }
    return p;
}

TRoom& roomOf(TRequest& r) {
    return *r.client.room();
}

void refuse(TRequest& r, std::uint16_t status) {
    r.client.reply(r.header.command, status);
}

void replyI32(TRequest& r, std::int32_t value) {
    // The writer is sized to exactly one i32.
    wire::ByteWriter w(4);
    w.i32(value);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

wire::RoomRecord roomRecord(const TRoomInfo& info) {
    wire::RoomRecord rec;
    rec.setRoom(info.number);
    rec.setName(info.name);
    rec.setTimeOffsetMinutes(info.timeOffsetMinutes);
    rec.setRecordingAllowed(info.recordingAllowed);
    rec.setPermissionFlag1099(info.permissionFlag1099);
    rec.setPermissionFlag1354(info.permissionFlag1354);
    rec.setWelcome(info.showWelcome, info.welcomeAddress);
    rec.setCodecIndex(info.codecIndex);
    rec.setTalkerLimit(info.talkerLimit);
    rec.setPlaybackBufferCount(info.playbackBufferCount);
    rec.setCaptureDivisor(info.captureDivisor);
    return rec;
}

} // namespace roomd
