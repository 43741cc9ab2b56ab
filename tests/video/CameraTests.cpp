// The camera layer: the test pattern's frame code, cameras chosen by name, YUV4MPEG2 files read safely, and
// pictures reaching the main thread one at a time through the camera feed.

#include "platform/camera/Camera.h"
#include "platform/camera/TestPattern.h"
#include "platform/camera/Y4mReader.h"
#include "support/SessionClient.h"
#include "video/CameraFeed.h"
#include "video/PatternQuality.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using testing_support::waitUntil;

namespace {

// Writes the header line, then the given number of frames, each being "FRAME\n" followed by
// frameBytes copies of one byte. Luma and chroma therefore share one value. For example, 128 gives
// neutral chroma.
std::string y4m(const std::string& header, int frames, std::uint8_t luma, std::size_t frameBytes) {
    std::string s = header + "\n";
    for (int i = 0; i < frames; ++i)
        s += "FRAME\n" + std::string(frameBytes, char(luma));
    return s;
}

// A 4 x 2 4:2:0 frame: 8 luma bytes, then 2 + 2 chroma bytes.
constexpr std::size_t kTinyFrame = 8 + 2 + 2;

} // namespace

// The sizes include odd dimensions (641 x 479), and the frame numbers go past the pattern's
// period. The code read back is therefore compared with the frame number modulo
// kTestPatternPeriod.
TEST(TestPattern, EveryFrameCarriesItsNumberAndOthersCarryNone) {
    for (const auto& [w, h] : {std::pair{160, 120}, {320, 240}, {48, 24}, {641, 479}})
        for (const std::uint32_t frame : {0u, 1u, 777u, 65535u, 65536u + 5}) {
            const QImage image = video::testPatternImage(frame, w, h);
            const auto read = platform::readTestPatternIndex(image.constBits(), w, h, int(image.bytesPerLine()), 3);
            ASSERT_TRUE(read) << w << "x" << h << " frame " << frame;
            EXPECT_EQ(*read, frame % platform::kTestPatternPeriod);
        }
    // A plain grey picture carries no code, so nothing is read from it.
    QImage grey(160, 120, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    EXPECT_FALSE(platform::readTestPatternIndex(grey.constBits(), 160, 120, int(grey.bytesPerLine()), 4));
    // Too small to carry a code, and wrong strides, are refused rather than read out of bounds.
    const QImage tiny = video::testPatternImage(1, 40, 20);
    EXPECT_FALSE(platform::readTestPatternIndex(tiny.constBits(), 40, 20, int(tiny.bytesPerLine()), 3));
    const QImage ok = video::testPatternImage(1, 160, 120);
    // A stride of 100 bytes is shorter than a row of 160 pixels, and a null buffer has no rows.
    // Both are refused before any pixel is touched.
    EXPECT_FALSE(platform::readTestPatternIndex(ok.constBits(), 160, 120, 100, 3));
    EXPECT_FALSE(platform::readTestPatternIndex(nullptr, 160, 120, 480, 3));
    // Identical pictures are reported as 99 dB rather than without bound. value_or(0) makes a
    // missing result fail the check.
    EXPECT_EQ(video::psnr(ok, ok).value_or(0), 99.0);
}

// The system backend always lists the test pattern last. "Default" resolves to the first device
// name, which is the test pattern itself when no other camera exists.
TEST(Cameras, TheTestPatternIsAlwaysThereAndChosenByNameOrAsTheFirst) {
    auto system = platform::makeSystemCameraBackend();
    const auto names = system->devices();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), platform::kTestPatternCamera);
    EXPECT_EQ(platform::chooseCamera(*system, "Test Pattern"), "Test Pattern");
    EXPECT_EQ(platform::chooseCamera(*system, "Default"), names.front());
    std::unique_ptr<platform::CameraStream> stream;
    EXPECT_EQ(system->open("No Such Camera", {}, {}, {}, stream), platform::CameraResult::NoDevice);
    // A format of zero width is refused as BadFormat instead of opening a stream.
    EXPECT_EQ(system->open("Test Pattern", {0, 120, 30}, {}, {}, stream), platform::CameraResult::BadFormat);
}

// Refused headers: no width, zero or over-large width, a zero frame-rate numerator,
// top-field-first interlacing, 10-bit colour, junk after a number, the wrong magic word and an
// empty line. Progressive, mono, 422 and 444 headers are accepted.
TEST(Y4m, HeadersAreReadOrRefused) {
    const struct {
        const char* header;
        bool accepted;
    } cases[] = {
        {"YUV4MPEG2 W4 H2 F10:1 C420jpeg", true},
        {"YUV4MPEG2 W4 H2 F30000:1001 Ip A1:1 C444 XYSCSS=444", true},
        {"YUV4MPEG2 W4 H2 Cmono", true},
        {"YUV4MPEG2 W4 H2 C422", true},
        {"YUV4MPEG2 H2 F10:1", false},
        {"YUV4MPEG2 W0 H2", false},
        {"YUV4MPEG2 W5000 H2", false},
        {"YUV4MPEG2 W4 H2 F0:1", false},
        {"YUV4MPEG2 W4 H2 It", false},
        {"YUV4MPEG2 W4 H2 C420p10", false},
        {"YUV4MPEG2 W4x H2", false},
        {"YUV4MPEG W4 H2", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(std::string(c.header) + "\n");
        platform::Y4mReader reader(in);
        EXPECT_EQ(reader.readHeader().has_value(), c.accepted) << c.header;
    }
    // The header line never ends. The reader gives up and returns nothing rather than reading
    // without end.
    std::istringstream endless("YUV4MPEG2 W4 H2 " + std::string(4000, 'X'));
    platform::Y4mReader reader(endless);
    EXPECT_FALSE(reader.readHeader());
}

TEST(Y4m, FramesConvertToRgbUntilTheFileEndsOrBreaks) {
    std::istringstream in(y4m("YUV4MPEG2 W4 H2 F10:1", 2, 235, kTinyFrame) + "FRAME\n" + std::string(5, '\x10'));
    platform::Y4mReader reader(in);
    const auto info = reader.readHeader();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->framesPerSecond(), 10);
    // A 4 x 2 picture at 3 bytes per pixel needs 24 bytes with rows 12 bytes apart.
    std::vector<std::uint8_t> rgb(4 * 2 * 3);
    ASSERT_TRUE(reader.readFrame(rgb.data(), 12));
    ASSERT_TRUE(reader.readFrame(rgb.data(), 12));
    EXPECT_FALSE(reader.readFrame(rgb.data(), 12)); // the third frame is cut short
    // After a cut-short frame, later reads keep failing until rewind() starts again at the first
    // frame.
    EXPECT_FALSE(reader.readFrame(rgb.data(), 12));
    ASSERT_TRUE(reader.rewind());
    EXPECT_TRUE(reader.readFrame(rgb.data(), 12));
    EXPECT_FALSE(reader.readFrame(rgb.data(), 11)); // a stride too small for the width
}

TEST(Y4m, GreyLevelsBecomeGreysInRgb) {
    std::string frame(8, char(126));
    // Four chroma bytes of 128 carry no colour, so red, green and blue all come out equal.
    frame += std::string(4, char(128));
    std::istringstream in("YUV4MPEG2 W4 H2 C420jpeg\nFRAME\n" + frame);
    platform::Y4mReader reader(in);
    ASSERT_TRUE(reader.readHeader());
    std::vector<std::uint8_t> rgb(24);
    ASSERT_TRUE(reader.readFrame(rgb.data(), 12));
    for (const auto v : rgb)
        EXPECT_EQ(v, 128); // (126 - 16) * 255 / 219
}

TEST(CameraFeed, PicturesReachTheMainThreadAndAFileCameraStopsAtItsEnd) {
    video::TCameraFeed pattern(platform::makeTestPatternCameraBackend());
    std::vector<std::uint32_t> frames;
    QObject::connect(&pattern, &video::TCameraFeed::frameArrived, [&](const QImage& picture) {
        EXPECT_EQ(picture.size(), QSize(64, 48));
        if (const auto match = video::matchTestPattern(picture))
            frames.push_back(match->frame);
    });
    ASSERT_EQ(pattern.open(platform::kTestPatternCamera, {64, 48, 60}), platform::CameraResult::Ok);
    // The feed delivers pictures until three of them carry a pattern code. is_sorted then shows
    // that they arrive in frame order.
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= 3; }));
    pattern.close();
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));

    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.y4m").toStdString();
    std::ofstream(path, std::ios::binary) << y4m("YUV4MPEG2 W4 H2 F60:1", 3, 128, kTinyFrame);
    auto file = platform::makeY4mCameraBackend(path, false);
    // A file camera lists a single device named after the file.
    EXPECT_EQ(file->devices(), std::vector<std::string>{"clip.y4m"});
    video::TCameraFeed feed(std::move(file));
    int pictures = 0;
    bool stopped = false;
    QObject::connect(&feed, &video::TCameraFeed::frameArrived, [&](const QImage&) { ++pictures; });
    QObject::connect(&feed, &video::TCameraFeed::stopped, [&] { stopped = true; });
    ASSERT_EQ(feed.open("clip.y4m", {}), platform::CameraResult::Ok);
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_GE(pictures, 1);
    // The feed emits stopped once the three frames are used up. It may skip pictures, but it never
    // shows more than the file holds.
    EXPECT_LE(pictures, 3);
}
