// The video connection's records and frames byte by byte, the checked reading of the server's answers, and the
// one-frame queue between the capture callback and the writer.

#include "video/VideoBuffer.h"
#include "video/VideoMessages.h"

#include <gtest/gtest.h>

using namespace video;

namespace {

// Checks the video messages byte by byte, the rules by which the frame and description answers are
// accepted, and the one-slot frame queue. Each built message is a 22-byte header followed by a
// payload whose length the header records. headerOf parses the first 22 bytes and payloadOf
// returns the rest. frameAnswer writes a frame record that claims one data size and then appends a
// different number of zero bytes, so the parser's size check can be driven both ways.
wire::MessageHeader headerOf(const wire::Bytes& frame) {
    return wire::MessageHeader::parse(std::span(frame).first(wire::MessageHeader::kSize));
}

std::span<const std::uint8_t> payloadOf(const wire::Bytes& frame) {
    return std::span(frame).subspan(wire::MessageHeader::kSize);
}

wire::Bytes frameAnswer(bool key, std::int32_t claimed, std::size_t actual) {
    wire::VideoFrameRecord r;
    r.setKeyFrame(key);
    r.setDataSize(claimed);
    wire::ByteWriter w;
    r.write(w);
    w.zeros(actual);
    return w.take();
}

} // namespace

TEST(VideoMessages, JoinIsHeaderAndOneHundredTwelveBytes) {
    const TVideoJoin join{0x01020304, "secret", "Anna", 1001};
    const wire::Bytes frame = videoJoinBytes(join, wire::VideoViewer);
    // The 112 payload bytes are the user id (4 bytes), the length-prefixed text from offset 4, the
    // name field from offset 55, two room bytes at 106 and a four-byte value at 108.
    ASSERT_EQ(frame.size(), 22u + 112u);
    const auto h = headerOf(frame);
    EXPECT_EQ(h.command, 106);
    EXPECT_EQ(h.userId, 0x01020304);
    EXPECT_EQ(h.room, 1001);
    EXPECT_EQ(h.length, 112);
    EXPECT_EQ(h.status, 0);
    const auto p = payloadOf(frame);
    // The user id is written little-endian, so 0x01020304 comes out as 04 03 02 01, and each text
    // follows its length byte.
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin(), p.begin() + 11)),
              (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01, 6, 's', 'e', 'c', 'r', 'e', 't'}));
    EXPECT_EQ(p[55], 4); // the user name's length byte
    EXPECT_EQ(p[56], 'A');
    // The name field runs from 55 to 105, and its last byte is still zero after the four letters.
    EXPECT_EQ(p[105], 0);
    EXPECT_EQ(p[106], 0xE9); // room 1001
    EXPECT_EQ(p[107], 0x03);
    // The last four bytes hold 1, the little-endian value expected for wire::VideoViewer.
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin() + 108, p.end())), (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST(VideoMessages, DescriptionRequestsAndFramesHaveTheirLengths) {
    auto h = wire::BitmapInfoHeader::rgb24(160, 120);
    h.setCompression(wire::fourcc("H264"));
    const auto info = wire::VideoInfoRecord::describe(h, 10, 2);
    const wire::Bytes announce = videoInfoBytes(7, 1001, info);
    EXPECT_EQ(headerOf(announce).command, 109);
    // 46 is the 40-byte picture header plus 6 bytes: 10 as two bytes and 2 as four.
    EXPECT_EQ(headerOf(announce).length, 46);
    const auto p = payloadOf(announce);
    // The header: size 40, 160 x 120, 1 plane, 24 bits, "H264", the picture's 57 600 bytes; then 10 and 2.
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin(), p.begin() + 24)),
              (std::vector<std::uint8_t>{40, 0, 0,  0, 160, 0,   0,   0,   120,  0,    0, 0,
                                         1,  0, 24, 0, 'H', '2', '6', '4', 0x00, 0xE1, 0, 0}));
    EXPECT_EQ((std::vector<std::uint8_t>(p.begin() + 40, p.end())), (std::vector<std::uint8_t>{10, 0, 2, 0, 0, 0}));

    const wire::Bytes ask = videoInfoRequestBytes(7, 1001, 42);
    EXPECT_EQ(headerOf(ask).command, 110);
    // The request carries four payload bytes, the lowest holding the 42 passed in.
    EXPECT_EQ(headerOf(ask).length, 4);
    EXPECT_EQ(payloadOf(ask)[0], 42);
    const wire::Bytes pull = videoFrameRequestBytes(7, 1001);
    EXPECT_EQ(headerOf(pull).command, 112);
    // The frame request has no payload, only the 22-byte header.
    EXPECT_EQ(pull.size(), 22u);

    wire::Bytes frame;
    const wire::Bytes data = {9, 8, 7};
    buildVideoFrame(7, 1001, true, 5, data, frame);
    EXPECT_EQ(headerOf(frame).command, 111);
    // 16 is a 13-byte record (the key flag byte, the data size 3, four zero bytes, and the 5
    // passed in) plus the 3 data bytes.
    EXPECT_EQ(headerOf(frame).length, 16);
    EXPECT_EQ((std::vector<std::uint8_t>(frame.begin() + 22, frame.end())),
              (std::vector<std::uint8_t>{1, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 9, 8, 7}));
}

TEST(VideoMessages, AnswersAreReadOnlyWhenWellFormed) {
    wire::MessageHeader h;
    h.command = 112;
    const struct {
        const char* what;
        std::uint16_t status;
        wire::Bytes payload;
        bool accepted;
    } frames[] = {
        {"a frame", 0, frameAnswer(true, 4, 4), true},
        {"a status without a frame", 48, {}, false},
        {"a status with bytes after it", 47, frameAnswer(true, 4, 4), false},
        {"fewer bytes than the record says", 0, frameAnswer(false, 10, 4), false},
        {"more bytes than the record says", 0, frameAnswer(false, 4, 10), false},
        {"a negative count", 0, frameAnswer(false, -1, 0), false},
        {"an empty frame", 0, frameAnswer(false, 0, 0), false},
        {"a record cut short", 0, wire::Bytes(12, 0), false},
    };
    // Only a status-0 answer whose record claims a positive size equal to the bytes that follow is
    // read. The 12-byte payload is one byte short of the 13-byte record.
    for (const auto& f : frames) {
        h.status = f.status;
        const auto view = parseVideoFrameAnswer(h, f.payload);
        EXPECT_EQ(view.has_value(), f.accepted) << f.what;
        if (view) {
            // Every accepted case carries exactly 4 data bytes.
            EXPECT_EQ(view->data.size(), 4u);
        }
    }

    h.command = 110;
    h.status = 0;
    // 46 bytes with status 0 are read and 45 are refused, while status 47 refuses even 46.
    EXPECT_TRUE(parseVideoInfoAnswer(h, wire::Bytes(46, 1)));
    EXPECT_FALSE(parseVideoInfoAnswer(h, wire::Bytes(45, 1)));
    h.status = 47;
    EXPECT_FALSE(parseVideoInfoAnswer(h, wire::Bytes(46, 1)));
}

TEST(VideoBuffer, HoldsOneFrameAndNumbersThemInOrder) {
    // With capacity 1, a second add while a frame waits is refused.
    TeVideoBuffer queue(1);
    EXPECT_TRUE(queue.add({true, {1}}));
    // A frame compressed while the previous one still waits is dropped.
    EXPECT_FALSE(queue.add({false, {2}}));
    EXPECT_EQ(queue.size(), 1u);
    auto first = queue.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, wire::Bytes{1});
    // Sequence numbers are given on add and count only frames that were taken in: frame 2 was
    // dropped, so frame 3 gets 1.
    EXPECT_EQ(first->sequence, 0);
    // take without a wait returns nothing at once when the queue is empty.
    EXPECT_FALSE(queue.take());
    EXPECT_TRUE(queue.add({false, {3}}));
    EXPECT_EQ(queue.take()->sequence, 1);

    // A waiting writer is released at once.
    std::thread waker([&] { queue.wake(); });
    // The take returns nothing because wake() ends its wait, not because the five minutes run out.
    EXPECT_FALSE(queue.take(std::chrono::minutes(5)));
    waker.join();
    queue.add({false, {4}});
    // clear drops the frame still waiting.
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}
