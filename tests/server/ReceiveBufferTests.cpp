// Cutting received bytes into handshake records and frames, however the bytes arrive.

#include "server/net/ReceiveBuffer.h"

#include <gtest/gtest.h>

using roomd::TReceiveBuffer;

namespace {

// The payload bytes follow i * 31 + command, so a byte out of place or taken from another frame
// shows up in the comparison. The header is 22 bytes; the tests compare payloads from offset 22.
wire::Bytes frame(std::uint16_t command, std::size_t length) {
    auto h = wire::buildHeader(command, 7, 1001);
    h.length = static_cast<std::int32_t>(length);
    wire::Bytes payload(length);
    for (std::size_t i = 0; i < length; ++i)
        payload[i] = static_cast<std::uint8_t>(i * 31 + command);
    return wire::buildFrame(h, payload);
}

// A login-phase prefix, then frames of 0, 5 and 70 000 bytes, fed in pieces of the given size.
void cutInPieces(std::size_t piece) {
    // 142 bytes of 0xAB stand for the login phase. They are taken as raw records of 32, 4 and 106
    // bytes before any frame is cut.
    wire::Bytes stream(32 + 4 + 106, 0xAB);
    const std::vector<wire::Bytes> frames{frame(57, 0), frame(130, 5), frame(158, 70000)};
    for (const auto& f : frames)
        stream.insert(stream.end(), f.begin(), f.end());

    TReceiveBuffer buf;
    std::vector<std::size_t> raw{32, 4, 106};
    std::size_t nextFrame = 0;
    // Raw records are taken only while each is whole. Frames are cut only once all the raw ones
    // are gone, so a frame header is never read out of prefix bytes.
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        buf.append(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
        while (!raw.empty()) {
            const auto taken = buf.take(raw.front());
            if (!taken)
                break;
            EXPECT_EQ(taken->size(), raw.front());
            raw.erase(raw.begin());
        }
        roomd::TFrame f;
        while (raw.empty() && buf.nextFrame(f) == TReceiveBuffer::TCut::Frame) {
            ASSERT_LT(nextFrame, frames.size());
            const auto& expected = frames[nextFrame++];
            // The command is the frame's first two bytes, low byte first.
            EXPECT_EQ(f.header.command, expected[0] | (expected[1] << 8));
            EXPECT_TRUE(std::equal(f.payload.begin(), f.payload.end(), expected.begin() + 22, expected.end()));
        }
    }
    EXPECT_EQ(nextFrame, frames.size());
    // After the last piece everything has been taken or cut, so nothing is left over.
    EXPECT_EQ(buf.size(), 0u);
}

} // namespace

TEST(ReceiveBuffer, CutsTheSameFramesWhateverThePieces) {
    // A piece of 1 splits every header, 22 is exactly a header, and 1 << 20 is larger than the
    // whole 70 213-byte stream, so that case delivers it in one go.
    for (const std::size_t piece : {1u, 7u, 22u, 4096u, 1u << 20}) {
        SCOPED_TRACE(piece);
        cutInPieces(piece);
    }
}

// Code 130 may carry 100 bytes, 158 is refused above 100 bytes, 200 is not served; everything else takes 1000.
roomd::TFrameRule testRule(std::uint16_t code) {
    // The first value is the payload bound; for 200 the second marks the code as not served, and
    // for 158 the third turns an over-bound length into Refused rather than Broken.
    if (code == 130)
        return {100};
    if (code == 158)
        return {100, false, true};
    if (code == 200)
        return {0, true};
    return {1000};
}

// Only a header is appended, so each case is decided before any payload arrives. The bound is
// inclusive: 100 waits for more and 101 is Broken. For 158, 101 is Refused. Negative and
// over-maximum lengths are Broken even for the unserved code 200.
TEST(ReceiveBuffer, EachCodeHasItsBoundBeforeThePayloadArrives) {
    const struct {
        std::uint16_t code;
        std::int32_t length;
        TReceiveBuffer::TCut cut;
    } cases[] = {
        {130, 100, TReceiveBuffer::TCut::NeedMore},     {130, 101, TReceiveBuffer::TCut::Broken},
        {57, 1000, TReceiveBuffer::TCut::NeedMore},     {57, 1001, TReceiveBuffer::TCut::Broken},
        {158, 101, TReceiveBuffer::TCut::Refused},      {130, -1, TReceiveBuffer::TCut::Broken},
        {200, INT32_MIN, TReceiveBuffer::TCut::Broken}, {200, wire::kMaxFrameLength + 1, TReceiveBuffer::TCut::Broken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.length);
        TReceiveBuffer buf;
        auto h = wire::buildHeader(c.code, 1, 1);
        h.length = c.length;
        buf.append(h.bytes());
        roomd::TFrame f;
        EXPECT_EQ(buf.peekFrame(f, testRule), c.cut);
    }
}

// Payloads of codes nobody serves, and payloads refused for their length, are thrown away as they arrive: the
// buffer never holds them, and the frames around them come through whole.
TEST(ReceiveBuffer, SkippedAndRefusedPayloadsAreNeverKept) {
    // The stream is 50 022 + 82 + 30 022 + 82 bytes, fed 1000 at a time.
    const auto skipped = frame(200, 50000);
    const auto refused = frame(158, 30000);
    const auto wanted = frame(130, 60);
    wire::Bytes stream;
    for (const auto* f : {&skipped, &wanted, &refused, &wanted})
        stream.insert(stream.end(), f->begin(), f->end());

    TReceiveBuffer buf;
    std::vector<TReceiveBuffer::TCut> seen;
    std::size_t largest = 0;
    for (std::size_t at = 0; at < stream.size(); at += 1000) {
        buf.append(std::span(stream).subspan(at, std::min<std::size_t>(1000, stream.size() - at)));
        largest = std::max(largest, buf.size());
        roomd::TFrame f;
        // The skipped 200 frame never shows up as a cut. The refused one is reported once, with
        // its header, and needs no consume. Only the wanted frames are consumed.
        for (auto cut = buf.peekFrame(f, testRule); cut != TReceiveBuffer::TCut::NeedMore;
             cut = buf.peekFrame(f, testRule)) {
            ASSERT_NE(cut, TReceiveBuffer::TCut::Broken);
            seen.push_back(cut);
            EXPECT_EQ(f.header.command, cut == TReceiveBuffer::TCut::Frame ? 130 : 158);
            if (cut == TReceiveBuffer::TCut::Frame) {
                EXPECT_TRUE(std::equal(f.payload.begin(), f.payload.end(), wanted.begin() + 22, wanted.end()));
                buf.consume(f);
            }
        }
    }
    EXPECT_EQ(seen,
              (std::vector{TReceiveBuffer::TCut::Frame, TReceiveBuffer::TCut::Refused, TReceiveBuffer::TCut::Frame}));
    // Never more than one piece is held, so neither the 50 000-byte nor the 30 000-byte payload
    // was kept.
    EXPECT_LE(largest, 1000u);
    EXPECT_FALSE(buf.midFrame());
}

// A hundred frames of 22 + 900 bytes each, 92 200 bytes in all, are appended before any is cut, so
// the buffer grows past 90 000 bytes.
TEST(ReceiveBuffer, MemoryOfALargeFrameIsGivenBackOnceItIsHandled) {
    TReceiveBuffer buf;
    const auto big = frame(57, 900);
    for (int i = 0; i < 100; ++i)
        buf.append(big);
    roomd::TFrame f;
    while (buf.nextFrame(f) == TReceiveBuffer::TCut::Frame) {
    }
    EXPECT_GE(buf.capacity(), 90000u);
    buf.append(frame(57, 0));
    // The next frame is handled, and after a following empty append the capacity is back at 4096
    // or less.
    EXPECT_EQ(buf.nextFrame(f), TReceiveBuffer::TCut::Frame);
    buf.append({});
    EXPECT_LE(buf.capacity(), 4096u);
}
