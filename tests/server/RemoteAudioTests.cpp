// Remote audio control (code 122) through the real server: a record reaches only the other of the two
// participants it names, and only while its requester is a moderator.

#include "Classroom.h"

#include "wire/AudioRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

wire::Bytes remoteAudio(std::int32_t requester, std::int32_t target, std::int32_t command) {
    wire::ByteWriter w;
    wire::RemoteAudioRecord::request(requester, target, command).write(w);
    return w.take();
}

} // namespace

TEST(RemoteAudio, RequestAndReplyGoToTheOtherOfTheTwoOnly) {
    TClassroom c;
    const auto request = remoteAudio(c.mod->userId(), c.ann->userId(), wire::RemoteAudioRecord::Report);
    c.mod->sendFrame(122, request);
    const auto atAnn = expectFrame(*c.ann, 122, c.mod->userId());
    EXPECT_EQ(atAnn.payload, request);
    EXPECT_EQ(atAnn.header.room, c.room);

    auto reply = request;
    reply[8] = 1; // audio state
    c.ann->sendFrame(122, reply);
    EXPECT_EQ(expectFrame(*c.mod, 122, c.ann->userId()).payload, reply);
    for (auto* x : c.all())
        expectNothingPending(*x);
}

TEST(RemoteAudio, RecordsThatNameNoModeratorOrNotTheSenderAreDropped) {
    TClassroom c;
    const std::int32_t mod = c.mod->userId(), ann = c.ann->userId(), ben = c.ben->userId();
    const std::int32_t absent = 999999;
    struct Case {
        TRawClient* sender;
        std::int32_t requester, target;
        const char* why;
    };
    const Case cases[] = {
        {c.ann.get(), ann, ben, "a participant asking another participant"},
        {c.ben.get(), ben, ann, "a reply aimed at a requester without moderator rights"},
        {c.ben.get(), mod, ann, "a sender that is neither requester nor target"},
        {c.mod.get(), mod, mod, "a moderator naming itself twice"},
        {c.mod.get(), mod, absent, "a target that is not in the room"},
        {c.ann.get(), absent, ann, "a requester that is not in the room"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        k.sender->sendFrame(122, remoteAudio(k.requester, k.target, wire::RemoteAudioRecord::Apply));
    }
    auto cut = remoteAudio(mod, ann, wire::RemoteAudioRecord::Report);
    cut.pop_back();
    c.mod->sendFrame(122, cut);
    for (auto* x : c.all())
        expectNothingPending(*x);

    // Rights count at the moment of the message: a moderator who stepped down can no longer ask.
    c.mod->sendFrame(99, [&] {
        wire::ByteWriter w;
        w.i32(mod);
        w.i32(0);
        return w.take();
    }());
    for (auto* x : c.all())
        expectFrame(*x, 99, mod);
    c.mod->sendFrame(122, remoteAudio(mod, ann, wire::RemoteAudioRecord::Report));
    expectNothingPending(*c.ann);
}
