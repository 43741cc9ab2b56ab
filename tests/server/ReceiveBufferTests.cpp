// Cutting received bytes into handshake records and frames, however the bytes arrive.

#include "server/net/ReceiveBuffer.h"

#include <gtest/gtest.h>

using roomd::TReceiveBuffer;

namespace {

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
    wire::Bytes stream(32 + 4 + 106, 0xAB);
    const std::vector<wire::Bytes> frames{frame(57, 0), frame(130, 5), frame(158, 70000)};
    for (const auto& f : frames)
        stream.insert(stream.end(), f.begin(), f.end());

    TReceiveBuffer buf;
    std::vector<std::size_t> raw{32, 4, 106};
    std::size_t nextFrame = 0;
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
            EXPECT_EQ(f.header.command, expected[0] | (expected[1] << 8));
            EXPECT_TRUE(std::equal(f.payload.begin(), f.payload.end(), expected.begin() + 22, expected.end()));
        }
    }
    EXPECT_EQ(nextFrame, frames.size());
    EXPECT_EQ(buf.size(), 0u);
}

} // namespace

TEST(ReceiveBuffer, CutsTheSameFramesWhateverThePieces) {
    for (const std::size_t piece : {1u, 7u, 22u, 4096u, 1u << 20}) {
        SCOPED_TRACE(piece);
        cutInPieces(piece);
    }
}

TEST(ReceiveBuffer, ALengthOutOfBoundsBreaksTheStreamBeforeThePayloadArrives) {
    const struct {
        std::int32_t length;
        TReceiveBuffer::TCut cut;
    } cases[] = {{100, TReceiveBuffer::TCut::NeedMore},
                 {101, TReceiveBuffer::TCut::Broken},
                 {-1, TReceiveBuffer::TCut::Broken},
                 {INT32_MIN, TReceiveBuffer::TCut::Broken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TReceiveBuffer buf(100);
        auto h = wire::buildHeader(130, 1, 1);
        h.length = c.length;
        buf.append(h.bytes());
        roomd::TFrame f;
        EXPECT_EQ(buf.nextFrame(f), c.cut);
    }
}
