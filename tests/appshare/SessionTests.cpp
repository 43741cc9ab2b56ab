// Screen sharing between real clients through a real aulora-roomd: every quality reaches the viewers in order,
// a late joiner starts at a key frame, control is given and taken back, and input from anyone without control
// never reaches the sharer's desktop.

#include "ShareTestKit.h"

#include "appshare/ScreenCapture.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/WriterThread.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace sharetest;
using testing_support::waitUntil;

namespace {

constexpr QSize kScreen(1280, 1024);

class ShareEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString(); }

    ShareClient& join(std::size_t account, std::shared_ptr<platform::ScreenGrabber> grabber = nullptr,
                      std::shared_ptr<platform::InputInjector> injector = nullptr) {
        m_clients.push_back(std::make_unique<ShareClient>(m_server.joinLink(account), grabber, injector));
        EXPECT_TRUE(m_clients.back()->client().enterRoom());
        return *m_clients.back();
    }

    // What the sharer's capture of the screen gives for the running share.
    static appshare::TFrameBitmap expected(platform::PictureScreenGrabber& screen, const wire::ShareInfo& info) {
        appshare::TScreenCapture capture(std::shared_ptr<platform::ScreenGrabber>(&screen, [](auto*) {}));
        appshare::TFrameBitmap b;
        capture.captureDesktop(b, QRect(0, 0, info.captureWidth(), info.captureHeight()),
                               QSize(info.frameWidth(), info.frameHeight()), info.pixelFormat(), false, false);
        return b;
    }

    // A 147 as if the server had relayed it from `from`, straight into a client's dispatcher.
    static void dispatchInput(ShareClient& to, std::int32_t from) {
        auto header = wire::buildHeader(protocol::code(protocol::Msg::RemoteInput), from, to.tdm().ownRoom());
        header.length = wire::InputRecord::kSize;
        wire::ByteWriter w;
        wire::InputRecord::mouse(0x8001, 1, 2).write(w);
        to.tdm().dispatcher().dispatch(header, std::make_shared<wire::Bytes>(wire::buildFrame(header, w.buffer())));
    }

    testing_support::RoomServerProcess m_server;
    std::vector<std::unique_ptr<ShareClient>> m_clients;
};

// A screen whose block of noise changes on every capture: every difference frame is large.
class BusyScreen : public platform::PictureScreenGrabber {
public:
    BusyScreen() : PictureScreenGrabber(testScreen(kScreen, 0)) {}
    bool grab(const QRect& rect, platform::BgrxImage& into) override {
        QImage noise = testScreen(kScreen, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, m_random.generate());
        setPicture(noise);
        return PictureScreenGrabber::grab(rect, into);
    }

private:
    QRandomGenerator m_random{7};
};

} // namespace

TEST_F(ShareEndToEnd, TicksAreSkippedWhileTheQueueExceedsTheRateAndStopPurgesIt) {
    auto screen = std::make_shared<BusyScreen>();
    ShareClient& mod = join(0, screen);
    ShareClient& ann = join(1);
    ASSERT_TRUE(waitUntil([&] { return mod.share().mayShare(); }));
    // About 40 KB a second, and 120 KB of noise in every frame: the writer needs three seconds a frame.
    mod.tdm().applyConnectionSpeed(215'000, false);
    ASSERT_EQ(mod.tdm().writer()->rateLimit(), 39928);
    mod.shareDesktop(3);
    ASSERT_TRUE(waitUntil([&] { return mod.share().framesSent() >= 2; }));
    QElapsedTimer sharing;
    sharing.start();
    ASSERT_TRUE(waitUntil([&] { return sharing.elapsed() > 2000; }));
    // Eight ticks went by; the queue, over the limit, let none of them capture.
    EXPECT_LE(mod.share().framesSent(), 3);
    mod.share().StopSharing();
    EXPECT_LE(mod.tdm().writer()->queuedBytes(), std::int64_t(wire::MessageHeader::kSize)); // at most the stop
    ASSERT_TRUE(waitUntil([&] { return !ann.share().viewing(); }, 15000));
}

TEST_F(ShareEndToEnd, EveryQualityReachesTheViewerFrameByFrame) {
    auto screen = std::make_shared<platform::PictureScreenGrabber>(testScreen(kScreen, 0));
    ShareClient& mod = join(0, screen);
    ShareClient& ann = join(1);
    ASSERT_TRUE(waitUntil([&] { return mod.share().mayShare(); }));
    EXPECT_FALSE(ann.share().mayShare()); // not a moderator

    // Largest channel error of each pixel format against the screen: none, 5:6:5 bits, the palette.
    const std::map<int, int> tolerance = {{wire::kPixels24, 0}, {wire::kPixels16, 7}, {wire::kPixels8, 26}};
    for (int quality = 0; quality < 4; ++quality) {
        SCOPED_TRACE(quality);
        screen->setPicture(testScreen(kScreen, 0));
        mod.shareDesktop(quality);
        ASSERT_TRUE(waitUntil([&] { return ann.share().lastAppliedFrame() >= 0; }));
        const wire::ShareInfo& info = ann.share().info();
        EXPECT_EQ(ann.marks().at(mod.id()), appshare::kSharingMark);
        EXPECT_EQ(ann.share().viewTitle(), QStringLiteral("Demo Moderator sharing Desktop"));
        EXPECT_TRUE(samePixels(*ann.share().picture(), expected(*screen, info)));
        if (quality == 0) {
            EXPECT_EQ(QSize(info.frameWidth(), info.frameHeight()), QSize(512, 410));
        } else {
            EXPECT_LE(largestDifference(*ann.share().picture(), testScreen(kScreen, 0)),
                      tolerance.at(info.pixelFormat()));
        }

        // The screen changes: difference frames bring the viewer along, numbered one after the other.
        screen->setPicture(testScreen(kScreen, 1));
        const auto changed = expected(*screen, info);
        ASSERT_TRUE(waitUntil([&] { return samePixels(*ann.share().picture(), changed); }));
        const auto& applied = ann.applied();
        for (std::size_t i = 1; i < applied.size(); ++i)
            EXPECT_TRUE(applied[i] == 0 || applied[i] == applied[i - 1] + 1) << applied[i - 1] << ", " << applied[i];

        mod.share().StopSharing();
        ASSERT_TRUE(waitUntil([&] { return !ann.share().viewing() && !mod.share().sharing(); }));
        EXPECT_EQ(ann.share().picture(), nullptr);
        EXPECT_EQ(ann.marks().at(mod.id()), appshare::kNoMark);
        EXPECT_EQ(ann.share().shareState(), 0);
    }
}

TEST_F(ShareEndToEnd, ALateJoinerStartsAtAKeyFrameAndControlGoesToOneParticipant) {
    auto screen = std::make_shared<platform::PictureScreenGrabber>(testScreen(kScreen, 2));
    auto injected = std::make_shared<platform::RecordingInputInjector>();
    ShareClient& mod = join(0, screen, injected);
    ShareClient& ann = join(1);
    ASSERT_TRUE(waitUntil([&] { return mod.share().mayShare(); }));
    mod.shareDesktop(3);
    ASSERT_TRUE(waitUntil([&] { return mod.share().framesSent() >= 3; }));

    ShareClient& ben = join(2);
    ASSERT_TRUE(waitUntil([&] { return ben.share().lastAppliedFrame() >= 0; }));
    EXPECT_EQ(ben.applied().front(), 0); // a key frame: frame numbers start again at every StartShare
    EXPECT_TRUE(samePixels(*ben.share().picture(), expected(*screen, ben.share().info())));

    mod.share().GiveControl(ann.id(), true);
    // Every client learns of the grant from the server's relay, each in its own time.
    ASSERT_TRUE(waitUntil([&] {
        return ann.share().forwarding() && ben.share().controller() == ann.id() && mod.share().controller() == ann.id();
    }));
    EXPECT_FALSE(ben.share().forwarding());
    EXPECT_EQ(ben.marks().at(ann.id()), appshare::kControlMark);

    ann.share().SendInput(wire::InputRecord::mouse(0x8001, 100, 200));
    ann.share().SendInput(wire::InputRecord::key(0, 0x41, 0x1E));
    ASSERT_TRUE(waitUntil([&] { return injected->events.size() == 2; }));
    EXPECT_EQ(injected->events[0], (platform::InjectedInput{.mouse = true, .flags = 0x8001, .x = 100, .y = 200}));
    EXPECT_EQ(injected->events[1].virtualKey, 0x41);

    // Ben has no control: his viewer forwards nothing, and what he sends anyway the server drops.
    ben.share().SendInput(wire::InputRecord::mouse(0x8002, 5, 5));
    wire::ByteWriter w;
    wire::InputRecord::mouse(0x8002, 5, 5).write(w);
    ben.tdm().send(protocol::code(protocol::Msg::RemoteInput), {w.buffer()});
    ann.share().SendInput(wire::InputRecord::mouse(0x8004, 7, 7)); // a marker behind Ben's records
    ASSERT_TRUE(waitUntil([&] { return injected->events.size() == 3; }));
    EXPECT_EQ(injected->events[2].flags, 0x8004);
    // Had one come through, the sharer would still refuse it: only the participant in control is injected.
    dispatchInput(mod, ben.id());
    EXPECT_EQ(mod.share().refusedInputs(), 1);
    EXPECT_EQ(injected->events.size(), 3u);

    mod.share().GiveControl(ann.id(), false);
    ASSERT_TRUE(waitUntil(
        [&] { return !ann.share().forwarding() && mod.share().controller() == 0 && ben.share().controller() == 0; }));
    EXPECT_EQ(ben.marks().at(ann.id()), appshare::kNoMark);
    dispatchInput(mod, ann.id());
    EXPECT_EQ(mod.share().refusedInputs(), 2);

    // The sharer leaving ends the share for everybody.
    m_clients.front().reset();
    ASSERT_TRUE(waitUntil([&] { return !ann.share().viewing() && !ben.share().viewing(); }));
    EXPECT_EQ(ben.viewerStops(), 1);
}
