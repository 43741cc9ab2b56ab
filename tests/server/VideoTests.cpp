// The video connection against the real server: who may join and who may broadcast, the 107/108 notices on the
// main connection, and the frames a viewer pulls: a key frame first, then only newer frames, 48 when nothing is
// new and 47 once the broadcast has ended.

#include "Classroom.h"

#include "wire/SessionRecords.h"
#include "wire/VideoRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

wire::Bytes infoPayload(std::uint16_t framesPerSecond = 10) {
    auto h = wire::BitmapInfoHeader::rgb24(160, 120);
    h.setCompression(wire::fourcc("H264"));
    const auto info = wire::VideoInfoRecord::describe(h, framesPerSecond, 2);
    return wire::Bytes(info.raw().begin(), info.raw().end());
}

// A frame whose bytes all carry its mark, so the viewer can tell which one it got.
wire::Bytes framePayload(bool key, std::uint8_t mark, std::size_t bytes = 300) {
    wire::VideoFrameRecord record;
    record.setKeyFrame(key);
    record.setDataSize(static_cast<std::int32_t>(bytes));
    wire::ByteWriter w;
    record.write(w);
    w.bytes(wire::Bytes(bytes, mark));
    return w.take();
}

struct TVideoRoom : TClassroom {
    std::unique_ptr<TRawClient> join(TRawClient& main, std::int32_t role) const {
        auto video = std::make_unique<TRawClient>(TDemoServer::shared().port());
        EXPECT_EQ(video->joinVideo(main.userId(), password(main), main.room(), role).status, 0);
        return video;
    }

    // The moderator broadcasts; everybody, the moderator included, hears of it on the main connection.
    std::unique_ptr<TRawClient> broadcast() {
        auto cam = join(*mod, wire::VideoBroadcaster);
        cam->sendFrame(wire::VideoInfoCode, infoPayload());
        EXPECT_EQ(cam->readHeader().status, 0);
        for (auto* c : all())
            expectFrame(*c, wire::VideoStartedCode, mod->userId());
        return cam;
    }
};

// Sends frames from the broadcaster and waits until the server has taken them: the answer to a repeated
// announcement comes after them on the same connection.
void sendFrames(TRawClient& cam, std::initializer_list<std::pair<bool, std::uint8_t>> frames) {
    for (auto [key, mark] : frames)
        cam.sendFrame(wire::VideoFrameCode, framePayload(key, mark));
    cam.sendFrame(wire::VideoInfoCode, infoPayload());
    EXPECT_EQ(cam.readHeader().status, 0);
}

wire::MessageHeader request(TRawClient& viewer, std::uint16_t code, std::span<const std::uint8_t> payload = {}) {
    viewer.sendFrame(code, payload);
    return viewer.readFrame().header;
}

// The viewer asks for a frame and gets the one with that mark.
void expectPulled(TRawClient& viewer, std::int32_t broadcaster, bool key, std::uint8_t mark) {
    viewer.sendFrame(wire::VideoFrameRequestCode);
    const auto f = viewer.readFrame();
    ASSERT_EQ(f.header.command, wire::VideoFrameRequestCode);
    EXPECT_EQ(f.header.status, 0);
    EXPECT_EQ(f.header.userId, broadcaster);
    ASSERT_EQ(f.payload.size(), 13u + 300u);
    EXPECT_EQ(f.payload[0], key ? 1 : 0);
    EXPECT_EQ(f.payload[13], mark);
}

} // namespace

TEST(Video, ViewersPullAKeyFrameFirstThenOnlyNewerFrames) {
    TVideoRoom v;
    auto annView = v.join(*v.ann, wire::VideoViewer);
    const auto none = request(*annView, wire::VideoInfoRequestCode, i32Payload(v.mod->userId()));
    EXPECT_EQ(none.status, wire::kVideoBroadcastEnded);
    EXPECT_EQ(none.length, 0);

    auto cam = v.broadcast();
    annView->sendFrame(wire::VideoInfoRequestCode, i32Payload(v.mod->userId()));
    const auto description = annView->readFrame();
    EXPECT_EQ(description.header.status, 0);
    EXPECT_EQ(description.payload, infoPayload());
    EXPECT_EQ(request(*annView, wire::VideoFrameRequestCode).status, wire::kVideoFrameNotAvailable);

    // Without a key frame a plain frame is of no use to a new viewer.
    sendFrames(*cam, {{false, 1}});
    EXPECT_EQ(request(*annView, wire::VideoFrameRequestCode).status, wire::kVideoFrameNotAvailable);
    sendFrames(*cam, {{true, 2}, {false, 3}});
    expectPulled(*annView, v.mod->userId(), true, 2);
    expectPulled(*annView, v.mod->userId(), false, 3);
    EXPECT_EQ(request(*annView, wire::VideoFrameRequestCode).status, wire::kVideoFrameNotAvailable);

    // A slow viewer skips to the newest; a newer key frame comes before the plain frame after it.
    sendFrames(*cam, {{false, 4}, {false, 5}});
    expectPulled(*annView, v.mod->userId(), false, 5);
    sendFrames(*cam, {{true, 6}, {false, 7}});
    expectPulled(*annView, v.mod->userId(), true, 6);
    expectPulled(*annView, v.mod->userId(), false, 7);

    // A viewer joining now starts at the latest key frame.
    auto benView = v.join(*v.ben, wire::VideoViewer);
    EXPECT_EQ(request(*benView, wire::VideoInfoRequestCode, i32Payload(v.mod->userId())).status, 0);
    expectPulled(*benView, v.mod->userId(), true, 6);
    expectPulled(*benView, v.mod->userId(), false, 7);

    // The broadcast ends with its connection: 108 on the main connections, 47 for the viewers.
    cam.reset();
    for (auto* c : v.all())
        expectFrame(*c, wire::VideoStoppedCode, v.mod->userId());
    EXPECT_EQ(request(*annView, wire::VideoFrameRequestCode).status, wire::kVideoBroadcastEnded);
    EXPECT_EQ(request(*benView, wire::VideoFrameRequestCode).status, wire::kVideoBroadcastEnded);
}

TEST(Video, OnlyModeratorsOfRoomsWithTheWebcamFlagMayBroadcast) {
    TVideoRoom v;
    auto annCam = v.join(*v.ann, wire::VideoBroadcaster);
    annCam->sendFrame(wire::VideoInfoCode, infoPayload());
    EXPECT_EQ(annCam->readHeader().status, wire::kVideoNotAllowed);
    // Her frames go nowhere and nothing was announced.
    annCam->sendFrame(wire::VideoFrameCode, framePayload(true, 1));
    auto benView = v.join(*v.ben, wire::VideoViewer);
    EXPECT_EQ(request(*benView, wire::VideoInfoRequestCode, i32Payload(v.ann->userId())).status,
              wire::kVideoBroadcastEnded);
    for (auto* c : v.all())
        expectNothingPending(*c);

    auto& demo = TDemoServer::shared();
    auto mod = demo.login(kModerator);
    ASSERT_EQ(mod->enterRoom(kNoWebcamRoom).header.status, 0);
    TRawClient cam(demo.port());
    ASSERT_EQ(
        cam.joinVideo(mod->userId(), demo.folder.account(kModerator).password, mod->room(), wire::VideoBroadcaster)
            .status,
        0);
    cam.sendFrame(wire::VideoInfoCode, infoPayload());
    EXPECT_EQ(cam.readHeader().status, wire::kVideoNotAllowed);
}

TEST(Video, JoinsThatDoNotMatchALoggedInParticipantAreRefusedAndClosed) {
    TVideoRoom v;
    auto& demo = TDemoServer::shared();
    const struct {
        const char* what;
        std::int32_t userId;
        std::string password;
        std::int32_t room;
        std::int32_t role;
    } cases[] = {
        {"wrong password", v.ann->userId(), v.password(*v.ann) + "x", v.room, wire::VideoViewer},
        {"another user's password", v.ann->userId(), v.password(*v.ben), v.room, wire::VideoViewer},
        {"unknown user", 987654, v.password(*v.ann), v.room, wire::VideoViewer},
        {"another room", v.ann->userId(), v.password(*v.ann), v.room + 1, wire::VideoBroadcaster},
        {"no such role", v.ann->userId(), v.password(*v.ann), v.room, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TRawClient video(demo.port());
        EXPECT_NE(video.joinVideo(k.userId, k.password, static_cast<std::int16_t>(k.room), k.role).status, 0);
        EXPECT_TRUE(video.waitClosed());
    }
}

TEST(Video, LeavingTheRoomEndsTheBroadcastAndTheStatusListShowsIt) {
    TVideoRoom v;
    // 115: every status record; the moderator's webcam state is at offset 6.
    auto webcamState = [&](TRawClient& asker, std::int32_t of) {
        asker.sendFrame(115);
        const auto list = asker.readFrame();
        for (std::size_t at = 0; at + wire::ParticipantStatusRecord::kSize <= list.payload.size();
             at += wire::ParticipantStatusRecord::kSize)
            if (i32At(list.payload, at) == of)
                return int(list.payload[at + 6]);
        return -1;
    };
    EXPECT_EQ(webcamState(*v.ann, v.mod->userId()), 2); // allowed
    EXPECT_EQ(webcamState(*v.ann, v.ann->userId()), 0);
    auto cam = v.broadcast();
    EXPECT_EQ(webcamState(*v.ann, v.mod->userId()), 4); // broadcasting

    auto annView = v.join(*v.ann, wire::VideoViewer);
    EXPECT_EQ(request(*annView, wire::VideoInfoRequestCode, i32Payload(v.mod->userId())).status, 0);
    // The moderator moves to another room; its own notice comes before the answer.
    v.mod->sendFrame(75, i32Payload(TDemoServer::freshRoom()));
    expectFrame(*v.mod, wire::VideoStoppedCode, v.mod->userId());
    EXPECT_EQ(v.mod->readFrame().header.command, 75);
    EXPECT_TRUE(cam->waitClosed());
    for (auto* c : {v.ann.get(), v.ben.get()}) {
        expectFrame(*c, wire::VideoStoppedCode, v.mod->userId());
        expectFrame(*c, 13, v.mod->userId());
    }
    EXPECT_EQ(request(*annView, wire::VideoFrameRequestCode).status, wire::kVideoBroadcastEnded);
}

TEST(Video, AFrameBeyondTheBoundClosesTheConnection) {
    TVideoRoom v;
    auto cam = v.broadcast();
    auto tooLong = wire::buildHeader(wire::VideoFrameCode, v.mod->userId(), v.mod->room());
    tooLong.length = wire::kMaxVideoFrameBytes + wire::VideoFrameRecord::kSize + 1;
    cam->sendBytes(tooLong.bytes());
    EXPECT_TRUE(cam->waitClosed());
    for (auto* c : v.all())
        expectFrame(*c, wire::VideoStoppedCode, v.mod->userId());

    // A viewer sends nothing longer than a user id.
    auto annView = v.join(*v.ann, wire::VideoViewer);
    annView->sendFrame(wire::VideoInfoRequestCode, wire::Bytes(64, 0));
    EXPECT_TRUE(annView->waitClosed());
}
