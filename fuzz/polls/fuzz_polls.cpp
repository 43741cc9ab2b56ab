// Poll, acknowledgement and breakout-room frames over arbitrary bytes, through a real hub's dispatcher with the
// participant, poll and breakout-room subsystems of a moderator in room 1001; the same bytes as an exam file.
// A frame either applies or is dropped; no input may crash a handler or the window messages they post.

#include "polls/AnswerTable.h"
#include "polls/BreakoutRooms.h"
#include "polls/ExamFile.h"
#include "polls/PollSession.h"
#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "support/SessionClient.h"

#include <cstdint>

namespace {

using protocol::Msg;

constexpr Msg kCodes[] = {Msg::msgAcknowledge,   Msg::msgPoll,        Msg::msgExamAnswer,  Msg::msgBreakout133,
                          Msg::msgBreakout134,   Msg::msgBreakout135, Msg::msgBreakout136, Msg::msgBreakout137,
                          Msg::msgBreakoutQuery, Msg::msgRoomEnter};

struct Session {
    testing_support::SessionClient client{QString()};
    session::TParticipants& participants = client.tdm().addSubsystem<session::TParticipants>(client.tdm());
    polls::TPollSession& polls = client.tdm().addSubsystem<polls::TPollSession>(client.tdm());
    polls::TBreakoutRooms& breakout = client.tdm().addSubsystem<polls::TBreakoutRooms>(client.tdm());

    Session() {
        client.tdm().ownUser().setUserId(3);
        client.tdm().ownUser().setAccountRole(1000);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::ensureFuzzApplication("fuzz_polls");
    static Session* session = new Session;
    testing_support::deliverFuzzFrames(session->client, {data, size}, kCodes);
    session->breakout.returnAllUsers();
    session->polls.results().chart();
    if (const auto exam = polls::examFromBytes({data, size}))
        polls::offeredAnswers(exam->answerMask);
    return 0;
}
