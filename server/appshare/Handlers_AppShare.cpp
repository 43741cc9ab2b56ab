// Codes of screen sharing: one share per room, started by a moderator of a room that allows it, its frames
// relayed to every viewer as far as each can take them, and remote control given by the sharer to one
// participant, whose input goes to the sharer alone. Who shares and who controls is this server's state, never
// what a payload claims.

#include "server/handlers/HandlerSupport.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"

namespace roomd {

namespace {

using wire::code;
using wire::Msg;

template <class TRecord>
TRecord readRecord(TRequest& r) {
    wire::ByteReader reader(r.payload);
    TRecord record;
    record.read(reader);
    return record;
}

// The running share's StartShare, from the sharer: for a joiner, or for the sharer, whose client then starts
// again with a key frame.
void sendStartShare(TRoom& room, TMainChannel& to) {
    TAppShare& share = room.appShare();
    to.send(room.frame(code(Msg::StartShare), share.sharer(), wire::oleNow(), kStatusOk, share.startPayload()));
}

// The sender when it is the one sharing in its room; null otherwise.
TParticipant* sharer(TRequest& r) {
    TParticipant* p = member(r);
    return p && roomOf(r).appShare().sharer() == p->userId() ? p : nullptr;
}

void onStartShare(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    TRoom& room = roomOf(r);
    auto info = readRecord<wire::ShareInfo>(r);
    TAppShare& share = room.appShare();
    if (!p->isModerator() || !room.settings().sharingAllowed) {
        refuse(r, kStatusNotAllowed);
        return;
    }
    if (share.running() && share.sharer() != p->userId()) {
        refuse(r, kStatusSharingInProgress);
        return;
    }
    if (!info.usable()) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    // The room learns who shares from the server, not from the record.
    info.setSharerId(p->userId());
    info.setSharerName(p->record().displayName());
    share.start(p->userId(), info);
    room.relay(r.client, r.header, share.startPayload(), TAudience::Everyone);
}

void onStopShare(TRequest& r) {
    if (!sharer(r))
        return;
    TRoom& room = roomOf(r);
    room.appShare().stop();
    room.relay(r.client, r.header, {}, TAudience::Everyone);
}

void onScreenFrame(TRequest& r) {
    if (!sharer(r))
        return;
    auto header = readRecord<wire::FrameHeader>(r);
    if (header.bodyBytes() <= 0 || std::size_t(header.bodyBytes()) != r.payload.size() - wire::FrameHeader::kSize)
        return;
    TRoom& room = roomOf(r);
    const auto frame = room.frame(r.header.command, r.client.userId(), r.header.sentAt, kStatusOk, r.payload);
    if (room.appShare().relayFrame(room.participants(), frame, header.keyFrame()))
        sendStartShare(room, r.client);
    // Frames go to each viewer apart, past the room's broadcast, so the recorder is told of them here.
    if (TRoomRecorder* recorder = room.recorder())
        recorder->hear(frame);
}

void onControlGrant(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    if (!sharer(r)) {
        refuse(r, kStatusNotAllowed);
        return;
    }
    const auto grant = readRecord<wire::ControlGrantRecord>(r);
    TRoom& room = roomOf(r);
    const TParticipant* target = room.find(grant.userId());
    const bool give = grant.state() == wire::ControlGrantRecord::Give;
    if (!target || target == p || (!give && grant.state() != wire::ControlGrantRecord::TakeBack)) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    room.appShare().setController(give ? grant.userId() : 0);
    wire::ByteWriter w(wire::ControlGrantRecord::kSize);
    grant.write(w);
    room.relay(r.client, r.header, w.buffer(), TAudience::Everyone);
}

void onRemoteInput(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    TRoom& room = roomOf(r);
    const TAppShare& share = room.appShare();
    if (!share.running() || share.controller() != p->userId())
        return;
    const auto record = readRecord<wire::InputRecord>(r);
    wire::ByteWriter w(wire::InputRecord::kSize);
    record.write(w);
    room.relay(r.client, r.header, w.buffer(), TAudience::OneUser, share.sharer());
}

void onShareStateRequest(TRequest& r) {
    TParticipant* p = member(r);
    if (!p || !roomOf(r).appShare().running())
        return;
    TRoom& room = roomOf(r);
    sendStartShare(room, r.client);
    if (room.appShare().addViewer(p->userId()) && p->userId() != room.appShare().sharer())
        askSharerForKeyFrame(room);
}

void onShareJoin(TRequest& r) {
    if (!member(r))
        return;
    const TAppShare& share = roomOf(r).appShare();
    wire::ByteWriter w(8);
    w.i32(share.sharer());
    w.i32(share.running() ? wire::kShareRunning : wire::kShareNone);
    r.client.reply(r.header.command, kStatusOk, w.buffer());
}

} // namespace

void askSharerForKeyFrame(TRoom& room) {
    if (TParticipant* sharer = room.find(room.appShare().sharer()))
        sendStartShare(room, sharer->client());
}

void addAppShareHandlers(TDispatcher& d) {
    d.add(Msg::StartShare, onStartShare, {wire::ShareInfo::kSize, TTraffic::Control});
    d.add(Msg::StopShare, onStopShare, {0, TTraffic::Control});
    d.add(Msg::ScreenFrame, onScreenFrame, {wire::FrameHeader::kSize + wire::kMaxEncodedFrameBytes, TTraffic::Screen});
    d.add(Msg::ControlGrant, onControlGrant, {wire::ControlGrantRecord::kSize, TTraffic::Control});
    d.add(Msg::RemoteInput, onRemoteInput, {wire::InputRecord::kSize, TTraffic::Screen});
    d.add(Msg::ShareStateRequest, onShareStateRequest, {0, TTraffic::Query});
    d.add(Msg::msgShareJoin, onShareJoin, {0, TTraffic::Query});
}

} // namespace roomd
