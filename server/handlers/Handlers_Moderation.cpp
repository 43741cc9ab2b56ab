// Moderator commands: microphone and board rights (41-44), clearing motions (36), roles (99) and removing a
// participant (60). Only a participant with moderator rights in its room may send them; anybody else gets
// status 31 back. A target that is not in the room gets status 46 back. Every command but the removal goes to
// everybody, the moderator included, since clients apply them only on receipt.

#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"

namespace roomd {

namespace {

using wire::Msg;

// The participant a command names, or null after status 46 went back.
TParticipant* target(TRequest& r, std::int32_t userId) {
    TParticipant* t = roomOf(r).find(userId);
    if (!t)
        refuse(r, kStatusInvalidParameter);
    return t;
}

// Codes 41 and 43. Taking the right away also takes a running microphone, announced as a release (code 7), so
// voice from that participant stops here whatever its client does.
void setMicrophoneRight(TRequest& r, bool give) {
    if (!moderator(r))
        return;
    TParticipant* t = target(r, readI32(r.payload));
    if (!t)
        return;
    roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone);
    if (!give)
        roomOf(r).releaseMicrophone(*t);
    t->setMaySpeak(give);
}

void onMicGive(TRequest& r) {
    setMicrophoneRight(r, true);
}

void onMicDeprive(TRequest& r) {
    setMicrophoneRight(r, false);
}

// Codes 42 and 44: the board permission the board handlers check.
void setBoardRight(TRequest& r, bool give) {
    if (!moderator(r))
        return;
    if (TParticipant* t = target(r, readI32(r.payload))) {
        t->setMayWriteOnBoards(give);
        roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone);
    }
}

void onBoardGive(TRequest& r) {
    setBoardRight(r, true);
}

void onBoardDeprive(TRequest& r) {
    setBoardRight(r, false);
}

void onClearMotions(TRequest& r) {
    if (!moderator(r))
        return;
    for (const auto& p : roomOf(r).participants())
        p->clearMotion();
    roomOf(r).relay(r.client, r.header, {}, TAudience::Everyone);
}

// Code 99: the role value changes for this stay in the room; the stored account and room roles stay as they are.
void onSetRole(TRequest& r) {
    if (!moderator(r))
        return;
    const TRoleChange change = readRoleChange(r.payload);
    if (TParticipant* t = target(r, change.target)) {
        t->setRole(change.roleValue);
        roomOf(r).relay(r.client, r.header, leading(r.payload, 8), TAudience::Everyone);
    }
}

// Code 60: the removed participant alone gets the notice (userId = the moderator, the reason at offset 4). It
// leaves the room at once, so the others see it go (code 13) even if its client never closes.
void onKick(TRequest& r) {
    if (!moderator(r))
        return;
    const TKickRequest kick = readKick(r.payload);
    TParticipant* t = target(r, kick.target);
    if (!t)
        return;
    const auto notice = roomOf(r).frame(r.header.command, r.client.userId(), r.header.sentAt, kStatusOk, kick.notice);
    r.server.removeByModerator(t->client(), notice);
}

} // namespace

void addModerationHandlers(TDispatcher& d) {
    d.add(Msg::msgMicGive, onMicGive, {4, TTraffic::Control});
    d.add(Msg::msgMicDeprive, onMicDeprive, {4, TTraffic::Control});
    d.add(Msg::msgBoardGive, onBoardGive, {4, TTraffic::Control});
    d.add(Msg::msgBoardDeprive, onBoardDeprive, {4, TTraffic::Control});
    d.add(Msg::msgClearMotions, onClearMotions, {0, TTraffic::Control});
    d.add(Msg::msgSetRole, onSetRole, {8, TTraffic::Control});
    d.add(Msg::msgKick, onKick, {TKickRequest::kSize, TTraffic::Control});
}

} // namespace roomd
