// Screen sharing through the real server: who may share, where frames and input go, what ends a share, and
// a viewer too slow for the frames.

#include "Classroom.h"

#include "wire/MessageCodes.h"
#include "wire/ShareRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;
using wire::code;
using wire::Msg;

namespace {

constexpr std::uint16_t kStart = code(Msg::StartShare);
constexpr std::uint16_t kStop = code(Msg::StopShare);
constexpr std::uint16_t kFrame = code(Msg::ScreenFrame);
constexpr std::uint16_t kGrant = code(Msg::ControlGrant);
constexpr std::uint16_t kInput = code(Msg::RemoteInput);

template <class R>
wire::Bytes bytesOf(const R& r) {
    wire::ByteWriter w;
    r.write(w);
    return w.take();
}

wire::Bytes shareInfo(std::int32_t claimedSharer = 999) {
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    info.setSharerId(claimedSharer);
    info.setSharerName("somebody else");
    info.setPixelFormat(wire::kPixels8);
    info.setCapture(0, 0, 640, 480);
    info.setFrameSize(640, 480);
    info.setTitle("Desktop");
    return bytesOf(info);
}

// A frame message: header and a body of `bodyBytes` bytes (the server does not look inside the body).
wire::Bytes framePayload(std::int32_t number, bool key, std::size_t bodyBytes = 16) {
    wire::FrameHeader h;
    h.setFrameNumber(number);
    h.setKeyFrame(key);
    h.setDifferenceFrame(!key);
    h.setBodyBytes(static_cast<std::int32_t>(bodyBytes));
    wire::Bytes p = bytesOf(h);
    p.resize(p.size() + bodyBytes, static_cast<std::uint8_t>(number));
    return p;
}

wire::Bytes grant(std::int32_t userId, std::int32_t state) {
    wire::ControlGrantRecord g;
    g.setUserId(userId);
    g.setState(state);
    return bytesOf(g);
}

// The moderator shares; everyone has read the StartShare.
void startShare(TClassroom& c) {
    c.mod->sendFrame(kStart, shareInfo());
    for (auto* x : c.all())
        expectFrame(*x, kStart, c.mod->userId());
}

} // namespace

TEST(AppShare, AModeratorStartsTheShareForEveryoneAndOthersAreRefused) {
    TClassroom c;
    c.ann->sendFrame(kStart, shareInfo(c.ann->userId()));
    expectFrame(*c.ann, kStart, c.ann->userId(), 31);
    expectNothingPending(*c.mod);

    c.mod->sendFrame(kStart, shareInfo());
    for (auto* x : c.all()) {
        const auto f = expectFrame(*x, kStart, c.mod->userId());
        ASSERT_EQ(f.payload.size(), wire::ShareInfo::kSize + 1);
        wire::ByteReader r(f.payload);
        wire::ShareInfo info;
        info.read(r);
        EXPECT_EQ(info.sharerId(), c.mod->userId()); // the server's word, not the record's
        EXPECT_EQ(info.sharerName(), "Demo Moderator");
        EXPECT_EQ(r.u8(), wire::kShareRunning);
    }

    // A second moderator meets the running share.
    wire::ByteWriter promote;
    promote.i32(c.ann->userId());
    promote.i32(1000);
    c.mod->sendFrame(99, promote.buffer());
    for (auto* x : c.all())
        expectFrame(*x, 99, c.mod->userId());
    c.ann->sendFrame(kStart, shareInfo());
    expectFrame(*c.ann, kStart, c.ann->userId(), 43);
    expectNothingPending(*c.ben);

    // A record no viewer could show is refused.
    c.mod->sendFrame(kStop);
    for (auto* x : c.all())
        expectFrame(*x, kStop, c.mod->userId());
    wire::Bytes huge = shareInfo();
    wire::ByteWriter w;
    w.i32(100000);
    std::copy(w.buffer().begin(), w.buffer().end(), huge.begin() + 25);
    c.mod->sendFrame(kStart, huge);
    expectFrame(*c.mod, kStart, c.mod->userId(), 46);
}

TEST(AppShare, NobodySharesInARoomWithoutTheSharingFlag) {
    auto mod = TDemoServer::shared().login(kModerator);
    ASSERT_EQ(mod->enterRoom(kNoSharingRoom).header.status, 0);
    mod->sendFrame(kStart, shareInfo());
    expectFrame(*mod, kStart, mod->userId(), 31);
}

TEST(AppShare, FramesGoFromTheSharerToTheOthersOnly) {
    TClassroom c;
    startShare(c);
    c.ann->sendFrame(kFrame, framePayload(0, true)); // not the sharer
    const auto frame = framePayload(0, true);
    c.mod->sendFrame(kFrame, wire::Bytes(frame.begin(), frame.begin() + 20)); // shorter than announced
    c.mod->sendFrame(kFrame, frame);
    for (auto* x : {c.ann.get(), c.ben.get()})
        EXPECT_EQ(expectFrame(*x, kFrame, c.mod->userId()).payload, frame);
    expectNothingPending(*c.mod);

    // Stop from anyone but the sharer is ignored; the sharer's reaches everybody.
    c.ben->sendFrame(kStop);
    expectNothingPending(*c.ann);
    c.mod->sendFrame(kStop);
    for (auto* x : c.all())
        expectFrame(*x, kStop, c.mod->userId());
    c.mod->sendFrame(kFrame, framePayload(1, false));
    expectNothingPending(*c.ann);
}

TEST(AppShare, AJoinerGetsTheShareAndTheSharerIsAskedForAKeyFrame) {
    TClassroom c;
    c.ben->sendFrame(code(Msg::ShareStateRequest));
    c.ben->sendFrame(code(Msg::msgShareJoin));
    auto join = expectFrame(*c.ben, code(Msg::msgShareJoin), c.ben->userId());
    EXPECT_EQ(join.payload, (wire::Bytes(8, 0))); // no share: nothing for 148, zeros for 150

    startShare(c);
    c.ben->sendFrame(code(Msg::ShareStateRequest));
    EXPECT_EQ(expectFrame(*c.ben, kStart, c.mod->userId()).payload.size(), wire::ShareInfo::kSize + 1);
    expectFrame(*c.mod, kStart, c.mod->userId());
    // Difference frames in flight before the key frame are held back from the joiner.
    c.mod->sendFrame(kFrame, framePayload(7, false));
    c.mod->sendFrame(kFrame, framePayload(0, true));
    expectFrame(*c.ann, kFrame, c.mod->userId());
    expectFrame(*c.ann, kFrame, c.mod->userId());
    EXPECT_EQ(expectFrame(*c.ben, kFrame, c.mod->userId()).payload, framePayload(0, true));

    c.ann->sendFrame(code(Msg::msgShareJoin));
    join = expectFrame(*c.ann, code(Msg::msgShareJoin), c.ann->userId());
    EXPECT_EQ(i32At(join.payload, 0), c.mod->userId());
    EXPECT_EQ(i32At(join.payload, 4), 1);
}

TEST(AppShare, InputGoesOnlyFromTheParticipantInControlToTheSharer) {
    TClassroom c;
    startShare(c);
    const auto click = bytesOf(wire::InputRecord::mouse(0x8002, 100, 200));
    c.ann->sendFrame(kGrant, grant(c.ben->userId(), 1)); // only the sharer grants
    expectFrame(*c.ann, kGrant, c.ann->userId(), 31);
    c.ann->sendFrame(kInput, click);
    expectNothingPending(*c.mod);

    c.mod->sendFrame(kGrant, grant(c.ann->userId(), 1));
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, kGrant, c.mod->userId()).payload, grant(c.ann->userId(), 1));
    c.ben->sendFrame(kInput, click); // not in control
    c.ann->sendFrame(kInput, click);
    EXPECT_EQ(expectFrame(*c.mod, kInput, c.ann->userId()).payload, click);
    expectNothingPending(*c.mod);
    expectNothingPending(*c.ben);

    c.mod->sendFrame(kGrant, grant(c.ann->userId(), 0));
    for (auto* x : c.all())
        expectFrame(*x, kGrant, c.mod->userId());
    c.ann->sendFrame(kInput, click);
    expectNothingPending(*c.mod);

    // Control of nobody in the room, or of oneself, is refused.
    c.mod->sendFrame(kGrant, grant(424242, 1));
    expectFrame(*c.mod, kGrant, c.mod->userId(), 46);
    c.mod->sendFrame(kGrant, grant(c.mod->userId(), 1));
    expectFrame(*c.mod, kGrant, c.mod->userId(), 46);
}

TEST(AppShare, LeavingEndsControlAndTheShare) {
    TClassroom c;
    startShare(c);
    c.mod->sendFrame(kGrant, grant(c.ben->userId(), 1));
    for (auto* x : c.all())
        expectFrame(*x, kGrant, c.mod->userId());
    const std::int32_t benId = c.ben->userId();
    c.ben.reset();
    for (auto* x : {c.mod.get(), c.ann.get()}) {
        EXPECT_EQ(expectFrame(*x, kGrant, c.mod->userId()).payload, grant(benId, 0));
        expectFrame(*x, 13, benId);
    }
    const std::int32_t modId = c.mod->userId();
    c.mod.reset();
    expectFrame(*c.ann, kStop, modId);
    expectFrame(*c.ann, 13, modId);
}

// A viewer that stops reading is neither disconnected nor sent an endless queue: its frames are held back, and
// when it reads again the sharer is asked for a key frame, which reaches it.
TEST(AppShare, ASlowViewerMissesFramesUntilAKeyFrameAndStaysConnected) {
    const std::int32_t room = TDemoServer::freshRoom();
    auto& demo = TDemoServer::shared();
    auto mod = demo.login(kModerator);
    auto ann = demo.login(kParticipant1);
    auto sleeper = std::make_unique<TRawClient>(demo.port(), 4096);
    const auto& a = demo.folder.account(kParticipant2);
    ASSERT_EQ(sleeper->login(a.userName, a.password).status, 0);
    for (auto* x : {mod.get(), ann.get(), sleeper.get()})
        ASSERT_EQ(x->enterRoom(room).header.status, 0);
    expectFrame(*mod, 153, ann->userId());
    expectFrame(*mod, 153, sleeper->userId());
    expectFrame(*ann, 153, sleeper->userId());
    mod->sendFrame(kStart, shareInfo());
    expectFrame(*mod, kStart, mod->userId());
    expectFrame(*ann, kStart, mod->userId());

    // 40 frames of 512 KB: far more than the server keeps for one viewer and what the kernel holds for it.
    constexpr int kFrames = 40;
    constexpr std::size_t kBody = 512 * 1024;
    for (int i = 0; i < kFrames; ++i) {
        mod->sendFrame(kFrame, framePayload(i, i == 0, kBody));
        EXPECT_EQ(expectFrame(*ann, kFrame, mod->userId()).payload.size(), wire::FrameHeader::kSize + kBody);
    }
    // The sleeper wakes: its StartShare, then an unbroken run of frames from 0, then nothing while it waits.
    expectFrame(*sleeper, kStart, mod->userId());
    int expected = 0;
    for (;;) {
        auto f = sleeper->tryReadFrame(500);
        if (!f)
            break;
        ASSERT_EQ(f->header.command, kFrame);
        wire::ByteReader r(f->payload);
        wire::FrameHeader h;
        h.read(r);
        ASSERT_EQ(h.frameNumber(), expected++);
    }
    EXPECT_GT(expected, 0);
    EXPECT_LT(expected, kFrames);
    // The next difference frame finds room again and asks the sharer for a key frame; the key frame comes through.
    mod->sendFrame(kFrame, framePayload(kFrames, false, 16));
    expectFrame(*ann, kFrame, mod->userId());
    expectFrame(*mod, kStart, mod->userId());
    mod->sendFrame(kFrame, framePayload(0, true, 16));
    expectFrame(*ann, kFrame, mod->userId());
    const auto key = expectFrame(*sleeper, kFrame, mod->userId());
    EXPECT_EQ(key.payload, framePayload(0, true, 16));
}
