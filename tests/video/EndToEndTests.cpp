// Webcam video through a real aulora-roomd: the moderator broadcasts the test-pattern camera and two
// participants watch. Every picture a viewer shows is compared with the pattern frame it was made from.

#include "platform/camera/Camera.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "support/SessionClient.h"
#include "video/PatternQuality.h"
#include "video/VideoSession.h"
#include "video/VideoTexts.h"
#include "video/ui/VideoWindow.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_support;
using namespace video;

namespace {

using TNotice = std::pair<qintptr, qintptr>; // window message 1063: user id, 1 started / 0 stopped

struct Member {
    SessionClient client;
    TVideoSession& video;
    std::vector<TNotice> webcamNotices;

    explicit Member(const QString& link) : client(link), video(client.tdm().addSubsystem<TVideoSession>(client.tdm())) {
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &client.tdm(),
                         [this](protocol::WM m, qintptr w, qintptr l) {
                             if (m == protocol::WM::Webcam)
                                 webcamNotices.emplace_back(w, l);
                         });
    }
    std::int32_t id() { return client.tdm().ownUserId(); }
};

// A video window watching the broadcaster, and what it saw: the PSNR of every picture against its pattern frame
// (0 when it carried no code).
struct Watcher {
    QPointer<ui::TfrmVideo> window = new ui::TfrmVideo;
    std::vector<double> psnrs;
    std::vector<QString> messages;
    int closeRequests = 0;

    Watcher(Member& member, std::int32_t broadcaster) {
        auto viewer = member.video.createViewer(broadcaster);
        QObject::connect(viewer.get(), &TVideoViewer::frameShown, [this](std::int32_t) {
            const auto match = matchTestPattern(window->viewer()->picture());
            psnrs.push_back(match ? match->psnr : 0.0);
        });
        QObject::connect(viewer.get(), &TVideoEndpoint::videoMessage,
                         [this](int, const QString& text) { messages.push_back(text); });
        QObject::connect(viewer.get(), &TVideoEndpoint::closeRequested, [this] { ++closeRequests; });
        window->setNameLabel(QStringLiteral("Demo Moderator"));
        window->show();
        window->StartViewing(std::move(viewer));
    }
    ~Watcher() { delete window; }
    TVideoViewer* viewer() const { return window->viewer(); }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A camera that opens and delivers nothing: the test hands the broadcaster its pictures itself.
class SilentCamera final : public platform::CameraBackend {
public:
    std::vector<std::string> devices() override { return {"Silent"}; }
    platform::CameraResult open(const std::string&, const platform::CameraFormat& wanted, platform::CameraFrameSink,
                                platform::CameraStoppedSink, std::unique_ptr<platform::CameraStream>& stream) override {
        struct Stream final : platform::CameraStream {
            platform::CameraFormat f;
            platform::CameraFormat format() const override { return f; }
        };
        auto s = std::make_unique<Stream>();
        s->f = wanted;
        stream = std::move(s);
        return platform::CameraResult::Ok;
    }
};

class VideoEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        for (std::size_t i = 0; i < 3; ++i) {
            m_members.push_back(std::make_unique<Member>(m_server.joinLink(i)));
            ASSERT_TRUE(m_members.back()->client.enterRoom()) << i;
        }
    }
    Member& moderator() { return *m_members[0]; }

    RoomServerProcess m_server;
    std::vector<std::unique_ptr<Member>> m_members;
};

} // namespace

// The demo settings: 160 x 120, 10 frames per second, a key frame every second frame, 7168 bytes per second.
// Once the stream has recovered from its unlimited first key frame the pictures score about 30 dB against
// their pattern frames, while the pattern frame next to the right one scores about 15 dB: a median above 27 dB
// and nine pictures in ten above 20 dB show that each viewer saw the frames it was sent, in good shape.
TEST_F(VideoEndToEnd, TwoViewersSeeThePatternTheBroadcasterSends) {
    QPointer<ui::TfrmVideo> own = new ui::TfrmVideo;
    own->setNameLabel(QStringLiteral("My cam"));
    own->show();
    own->StartBroadcast(moderator().video.createBroadcast(platform::makeTestPatternCameraBackend()));
    TVideoBroadcast* broadcast = own->broadcast();
    ASSERT_TRUE(waitUntil([&] { return broadcast->running(); })) << "the broadcast starts";
    EXPECT_TRUE(moderator().video.videoRunning());
    EXPECT_EQ(broadcast->cameraName(), platform::kTestPatternCamera);
    for (auto& m : m_members)
        EXPECT_TRUE(waitUntil([&] { return !m->webcamNotices.empty(); }));
    for (auto& m : m_members)
        EXPECT_EQ(m->webcamNotices.front(), TNotice(moderator().id(), 1));

    Watcher ann(*m_members[1], moderator().id());
    Watcher ben(*m_members[2], moderator().id());
    constexpr std::size_t kFrames = 30;
    ASSERT_TRUE(waitUntil([&] { return ann.psnrs.size() >= kFrames && ben.psnrs.size() >= kFrames; }, 30000))
        << ann.psnrs.size() << " and " << ben.psnrs.size() << " pictures";
    for (Watcher* w : {&ann, &ben}) {
        // The first second recovers from the unlimited first key frame.
        const std::vector<double> steady(w->psnrs.begin() + 10, w->psnrs.end());
        EXPECT_GT(median(steady), 27.0);
        const auto good = std::count_if(steady.begin(), steady.end(), [](double p) { return p > 20.0; });
        EXPECT_GE(double(good), 0.9 * double(steady.size()));
        EXPECT_EQ(w->window->size(), QSize(180, 170));
    }
    saveShot(*own, "video-broadcaster.png");
    saveShot(*ann.window, "video-viewer-live.png");

    // "Stop": the broadcast ends, each viewer shows why and closes itself after its delay.
    own->close();
    EXPECT_FALSE(moderator().video.videoRunning());
    for (Watcher* w : {&ann, &ben}) {
        EXPECT_TRUE(waitUntil([&] { return w->closeRequests == 1; }));
        EXPECT_EQ(w->messages.back(), texts::kVideoStopped);
        EXPECT_FALSE(w->viewer()->reading());
    }
    for (Watcher* w : {&ann, &ben})
        EXPECT_TRUE(waitUntil([&] { return w->window.isNull(); }));
    for (auto& m : m_members)
        EXPECT_TRUE(waitUntil([&] { return m->webcamNotices.size() == 2; }));
    EXPECT_EQ(m_members[1]->webcamNotices.back(), TNotice(moderator().id(), 0));
}

// A camera delivering thirty pictures a second at ten frames a second: one picture in about every hundred
// milliseconds is compressed, the rest are not even converted.
TEST_F(VideoEndToEnd, TheBroadcasterCompressesAtItsFrameRate) {
    qint64 now = 0;
    auto broadcast = moderator().video.createBroadcast(std::make_shared<SilentCamera>());
    broadcast->setClock([&] { return now; });
    broadcast->StartBroadcast();
    ASSERT_TRUE(waitUntil([&] { return broadcast->running(); }));
    const QImage picture = testPatternImage(0, 320, 240);
    for (int n = 0; n < 90; ++n) {
        now = n * 1000 / 30;
        broadcast->OnCaptureFrame(picture);
    }
    // Handled at 100, 200, ... 2966 ms: 29 pictures, one per 100 ms after the start at 0.
    EXPECT_EQ(broadcast->framesQueued() + broadcast->framesDropped(), 29);
    // The camera's 320 x 240 picture is scaled to the frame size.
    EXPECT_EQ(broadcast->picture().size(), QSize(160, 120));
}

// Somebody without the right to broadcast is told so, and the room hears nothing.
TEST_F(VideoEndToEnd, AParticipantsBroadcastIsRefused) {
    Member& ann = *m_members[1];
    auto broadcast = ann.video.createBroadcast(std::make_shared<SilentCamera>());
    std::vector<QString> messages;
    int closeRequests = 0;
    QObject::connect(broadcast.get(), &TVideoEndpoint::videoMessage,
                     [&](int, const QString& text) { messages.push_back(text); });
    QObject::connect(broadcast.get(), &TVideoEndpoint::closeRequested, [&] { ++closeRequests; });
    broadcast->StartBroadcast();
    ASSERT_TRUE(waitUntil([&] { return closeRequests == 1; }));
    EXPECT_EQ(messages.back(), "Video is not allowed.");
    EXPECT_FALSE(broadcast->running());
    EXPECT_FALSE(ann.video.videoRunning());
    Watcher ben(*m_members[2], ann.id());
    ASSERT_TRUE(waitUntil([&] { return !ben.messages.empty() && ben.messages.back() == texts::kVideoNotAvailable; }));
    for (auto& m : m_members)
        EXPECT_TRUE(m->webcamNotices.empty());
}
