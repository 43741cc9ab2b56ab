// Polls, beeps and connectivity pings (63), their answers (66) and acknowledgements (55).
//
// Who hears what: a moderator's request goes to everybody else in the room (or to the one member it names); a
// participant's request is dropped, as is one that names another sender, since every answer goes to the sender
// it names. An answer goes to the poller only, who must be a moderator in the room; an acknowledgement to the
// member it names. Payloads are relayed cut to their fixed size.

#include "server/Log.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/PollRecords.h"

namespace roomd {

namespace {

using wire::Msg;

void onPoll(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    const auto poll = readRecord<wire::PollRecord>(r.payload);
    if (!p->isModerator() || poll.fromId() != r.client.userId()) {
        logLine("%s poll from %d dropped", r.client.describe().c_str(), poll.fromId());
        return;
    }
    const auto payload = leading(r.payload, wire::PollRecord::kSize);
    if (poll.toId() == 0)
        roomOf(r).relay(r.client, r.header, payload, TAudience::AllButSender);
    else if (poll.toId() != r.client.userId())
        roomOf(r).relay(r.client, r.header, payload, TAudience::OneUser, poll.toId());
}

void onPollAnswer(TRequest& r) {
    if (!member(r))
        return;
    wire::ByteReader reader(r.payload);
    const auto answer = wire::readPair<wire::PollAnswer>(reader);
    const TParticipant* poller = roomOf(r).find(answer.pollerId);
    if (!poller || !poller->isModerator())
        return;
    roomOf(r).relay(r.client, r.header, leading(r.payload, wire::kPairSize), TAudience::OneUser, answer.pollerId);
}

void onAcknowledge(TRequest& r) {
    if (!member(r))
        return;
    const std::int32_t to = readI32(r.payload);
    roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::OneUser, to);
}

} // namespace

void addPollHandlers(TDispatcher& d) {
    // Moderators poll now and then, and each member answers or acknowledges once per poll or ping.
    d.add(Msg::msgPoll, onPoll, {wire::PollRecord::kSize, TTraffic::Control});
    d.add(Msg::msgExamAnswer, onPollAnswer, {wire::kPairSize, TTraffic::Control});
    d.add(Msg::msgAcknowledge, onAcknowledge, {4, TTraffic::Control});
}

} // namespace roomd
