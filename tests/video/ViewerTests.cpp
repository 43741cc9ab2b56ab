// A viewer's handling of the server's answers, played by the test: the description starts the decoder and the
// read timer, frames are decoded or skipped by the key-frame rule, and the end of a broadcast ends the viewing.

#include "CodecStream.h"

#include "video/VideoTexts.h"
#include "video/VideoViewer.h"

#include <gtest/gtest.h>

using namespace video;

namespace {

struct TShown {
    std::vector<std::pair<int, QString>> messages;
    int closeRequests = 0;
    int settingsRequests = 0;

    explicit TShown(TVideoEndpoint& endpoint) {
        QObject::connect(&endpoint, &TVideoEndpoint::videoMessage,
                         [this](int kind, const QString& text) { messages.emplace_back(kind, text); });
        QObject::connect(&endpoint, &TVideoEndpoint::closeRequested, [this] { ++closeRequests; });
        QObject::connect(&endpoint, &TVideoEndpoint::settingsRequested, [this] { ++settingsRequests; });
    }
    bool saw(int kind, const char* text) const {
        return std::find(messages.begin(), messages.end(), std::pair(kind, QString::fromLatin1(text))) !=
               messages.end();
    }
};

void deliver(TVideoViewer& viewer, const TCompressedFrame& frame, std::int32_t sequence) {
    wire::VideoFrameView view;
    view.record.setKeyFrame(frame.keyFrame);
    view.record.setDataSize(std::int32_t(frame.data.size()));
    view.record.setSequence(sequence);
    view.data = frame.data;
    viewer.onFrame(0, &view);
}

} // namespace

TEST(Viewer, ReadTimerOutpacesTheStreamButNeverRacesAtHighRates) {
    const struct {
        int rate, intervalMs;
    } cases[] = {{10, 50}, {5, 150}, {1, 950}, {15, 20}, {20, 20}, {24, 20}, {0, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(readTimerInterval(c.rate), c.intervalMs) << c.rate;
}

// Key-frame interval 2: the viewer starts on a plain frame and tries it at once; after two frames without a
// key frame it leaves plain frames out until the next key frame, which it shows.
TEST(Viewer, PlainFramesBeyondTheKeyFrameIntervalWaitForTheNextKeyFrame) {
    videotest::TPatternStream s(wire::fourcc("H264"), 160, 120, 2, 7168);
    TVideoViewer viewer({}, 5, 7168);
    TShown shown(viewer);
    const auto info = wire::VideoInfoRecord::describe(s.output, 10, 2);
    viewer.onDescription(0, &info);
    ASSERT_TRUE(viewer.codec().decompressing());
    EXPECT_TRUE(viewer.reading());
    EXPECT_EQ(viewer.readInterval(), 50);
    EXPECT_EQ(viewer.streamSize(), QSize(160, 120));
    EXPECT_TRUE(shown.saw(2, texts::kReceiving));

    s.encode(0);                     // key, never delivered
    deliver(viewer, s.encode(1), 1); // plain: tried
    s.encode(2);                     // key, lost
    deliver(viewer, s.encode(3), 3); // plain, second since a key frame: left out
    s.encode(4);                     // key, lost
    deliver(viewer, s.encode(5), 5); // left out
    EXPECT_EQ(viewer.framesSkipped(), 2);
    EXPECT_EQ(viewer.framesShown(), 0); // the first plain frame had nothing to build on
    const auto key = s.encode(6);
    ASSERT_TRUE(key.keyFrame);
    deliver(viewer, key, 6);
    EXPECT_EQ(viewer.frameCount(), 0);
    deliver(viewer, s.encode(7), 7);
    EXPECT_EQ(viewer.framesShown(), 2);
    EXPECT_EQ(viewer.picture().size(), QSize(160, 120));
    EXPECT_EQ(shown.messages.back().first, 3);
    EXPECT_EQ(matchTestPattern(viewer.picture()).value_or(TPatternMatch{}).frame, 7u);

    // The broadcast ends: the viewing stops and the window is asked to close.
    viewer.onFrame(wire::kVideoFrameNotAvailable, nullptr);
    EXPECT_EQ(shown.closeRequests, 0);
    viewer.onFrame(wire::kVideoBroadcastEnded, nullptr);
    EXPECT_FALSE(viewer.reading());
    EXPECT_TRUE(shown.saw(0, texts::kVideoStopped));
    EXPECT_EQ(shown.closeRequests, 1);
}

TEST(Viewer, NoStreamOrAnUnknownCodecShowWhyAndAskForNoFrames) {
    {
        TVideoViewer viewer({}, 5, 7168);
        TShown shown(viewer);
        viewer.onDescription(wire::kVideoBroadcastEnded, nullptr);
        EXPECT_TRUE(shown.saw(1, texts::kVideoNotAvailable));
        EXPECT_FALSE(viewer.reading());
        // A frame before any decoder is a failure of the decoder, not a crash.
        viewer.onFrame(0, nullptr);
        EXPECT_TRUE(shown.saw(1, texts::kCompressorFailed));
    }
    for (const char* code : {"WMV2", "wmv3"}) {
        TVideoViewer viewer({}, 5, 7168);
        TShown shown(viewer);
        auto header = wire::BitmapInfoHeader::rgb24(160, 120);
        header.setCompression(wire::fourcc({code[0], code[1], code[2], code[3], 0}));
        const auto info = wire::VideoInfoRecord::describe(header, 10, 2);
        viewer.onDescription(0, &info);
        if (std::string_view(code) == "wmv3") {
            // Windows Media Video 9 decodes here.
            EXPECT_TRUE(viewer.codec().decompressing());
            continue;
        }
        EXPECT_EQ(shown.messages.back(), std::pair(1, texts::missingCodecText(header.compression())));
        EXPECT_EQ(shown.closeRequests, 1);
        EXPECT_EQ(shown.settingsRequests, 1);
        EXPECT_FALSE(viewer.reading());
    }
}
