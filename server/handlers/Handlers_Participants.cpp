// Codes of the participants themselves: the lists late joiners ask for, microphones, requests, motions, the
// away state, the main view and the room's audio settings.
//
// Who hears what: everything here goes to everybody in the room, the sender included. Clients show their own
// entry (requests 15, motions 117, away state 64) from what the server sends back; the moderator who switched
// the view (118) has switched already and switching again changes nothing.

#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "server/room/VoiceCodecs.h"

#include <algorithm>

namespace roomd {

namespace {

using wire::Msg;

constexpr std::int32_t kMinTalkers = 1;
constexpr std::int32_t kMaxTalkers = 5;

void onParticipantList(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, roomOf(r).participantList());
}

void onStatusList(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, roomOf(r).statusList());
}

void onMicTake(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    switch (roomOf(r).takeMicrophone(*p)) {
    case TMicGrant::Granted:
        break;
    case TMicGrant::NotAllowed:
        refuse(r, kStatusNoMicrophonePermission);
        break;
    case TMicGrant::NoneFree:
        refuse(r, kStatusNoFreeMicrophone);
        break;
    }
}

void onMicRelease(TRequest& r) {
    if (TParticipant* p = member(r))
        roomOf(r).releaseMicrophone(*p);
}

// Code 15: a microphone or webcam request. The record names its sender; one naming somebody else is dropped.
void onRequest(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    const auto request = readRecord<wire::RequestRecord>(r.payload);
    if (request.senderId() != p->userId())
        return;
    p->applyRequest(request.kind());
    roomOf(r).relay(r.client, r.header, leading(r.payload, wire::RequestRecord::kSize), TAudience::Everyone);
}

void onMotion(TRequest& r) {
    if (TParticipant* p = member(r)) {
        p->setMotion(readI32(r.payload));
        roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone, 0, TDelivery::Superseding);
    }
}

void onStepOut(TRequest& r) {
    if (TParticipant* p = member(r)) {
        p->setAwayState(readAwayState(r.payload));
        roomOf(r).relay(r.client, r.header, leading(r.payload, 1), TAudience::Everyone, 0, TDelivery::Superseding);
    }
}

void onViewSwitch(TRequest& r) {
    if (!moderator(r))
        return;
    roomOf(r).settings().view = readI32(r.payload);
    roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone);
}

void onViewQuery(TRequest& r) {
    if (member(r))
        replyI32(r, roomOf(r).settings().view);
}

// The audio settings are kept with the stored room too, so later room entries carry them. The write waits for
// the store writer's thread, so a moderator changing them again and again costs the io thread nothing.
void storeAudio(TRequest& r) {
    const TRoomSettings& s = roomOf(r).settings();
    r.server.storeWriter().setRoomAudio(roomOf(r).number(), s.codecIndex, s.talkerLimit);
}

// Code 124: the room's voice codec. Clients reopen their voice connection on it, so the sender gets it too. A
// running recording keeps the codec its first record names, so a change is refused with status 42 meanwhile.
void onCodecIndex(TRequest& r) {
    if (!moderator(r))
        return;
    if (roomOf(r).recorder()) {
        refuse(r, kStatusRecorderRunning);
        return;
    }
    const std::int32_t codecIndex = readI32(r.payload);
    if (!voiceBytesPerSecond(codecIndex)) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    roomOf(r).settings().codecIndex = codecIndex;
    storeAudio(r);
    roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone);
}

// Code 125: how many may talk at once. Microphones already taken stay taken when the limit goes down.
void onTalkerLimit(TRequest& r) {
    if (!moderator(r))
        return;
    const std::int32_t limit = std::clamp(readI32(r.payload), kMinTalkers, kMaxTalkers);
    roomOf(r).settings().talkerLimit = limit;
    storeAudio(r);
    wire::ByteWriter w(4);
    w.i32(limit);
    roomOf(r).relay(r.client, r.header, w.buffer(), TAudience::Everyone);
}

} // namespace

void addParticipantHandlers(TDispatcher& d) {
    d.add(Msg::msgParticipantList, onParticipantList, {0, TTraffic::Query});
    d.add(Msg::msgStatusList, onStatusList, {0, TTraffic::Query});
    d.add(Msg::msgMicTake, onMicTake, {0, TTraffic::Control});
    d.add(Msg::msgMicRelease, onMicRelease, {0, TTraffic::Control});
    d.add(Msg::msgRequest, onRequest, {wire::RequestRecord::kSize, TTraffic::Control});
    d.add(Msg::msgMotion, onMotion, {4, TTraffic::Superseding});
    d.add(Msg::msgStepOut, onStepOut, {1, TTraffic::Superseding});
    d.add(Msg::msgViewSwitch, onViewSwitch, {4, TTraffic::Control});
    d.add(Msg::msgViewQuery, onViewQuery, {4, TTraffic::Query});
    d.add(Msg::msgAudioSettings124, onCodecIndex, {4, TTraffic::Control});
    d.add(Msg::msgAudioSettings125, onTalkerLimit, {4, TTraffic::Control});
}

} // namespace roomd
