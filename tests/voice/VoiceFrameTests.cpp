// The bytes of the voice connection: join, packet, keep-alive, reading frames with bounded lengths, and the
// capture buffer size that keeps every sample.

#include "audio/VoicePacket.h"
#include "audio/VoiceThread.h"

#include <gtest/gtest.h>

using namespace audio;

namespace {

wire::Bytes frame(std::uint16_t command, std::int32_t userId, std::uint16_t status, std::int32_t length,
                  std::size_t payloadBytes) {
    wire::MessageHeader h;
    h.command = command;
    h.userId = userId;
    h.length = length;
    h.status = status;
    wire::Bytes b = h.bytes();
    for (std::size_t i = 0; i < payloadBytes; ++i)
        b.push_back(std::uint8_t(i * 7 + userId));
    return b;
}

} // namespace

TEST(VoiceBytes, JoinRecordCarriesIdPasswordAnEmptyTextAndTheRoom) {
    const wire::Bytes join = voiceJoinBytes(1234, "abc", 1001);
    wire::Bytes expected{0xD2, 0x04, 0x00, 0x00, 3, 'a', 'b', 'c'};
    expected.insert(expected.end(), 47, 0);
    expected.push_back(0);
    expected.insert(expected.end(), 50, 0);
    expected.push_back(0xE9);
    expected.push_back(0x03);
    EXPECT_EQ(join, expected);
}

TEST(VoiceBytes, PacketHasZeroSentAtAndReusesItsBuffer) {
    wire::MessageHeader h = voicePacketHeader(7, 1001);
    wire::Bytes packet;
    const std::uint8_t audio[] = {1, 2, 3};
    buildVoicePacket(h, audio, packet);
    const wire::Bytes expected{9, 0, 7, 0, 0, 0, 0xE9, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(packet, expected);

    const std::uint8_t* storage = packet.data();
    const std::uint8_t shorter[] = {9};
    buildVoicePacket(h, shorter, packet);
    EXPECT_EQ(packet.size(), wire::MessageHeader::kSize + 1);
    EXPECT_EQ(packet[16], 1);
    EXPECT_EQ(packet.back(), 9);
    EXPECT_EQ(packet.data(), storage);

    const auto keepAlive = wire::MessageHeader::parse(voiceKeepAliveBytes(7, 1001));
    EXPECT_EQ(keepAlive.command, 100);
    EXPECT_EQ(keepAlive.length, 0);
    EXPECT_GT(keepAlive.sentAt, 40000.0); // stamped with the time, unlike packets
}

// One stream of frames read in order: voice packets come out, every other frame is consumed whole, so the
// frame after each one is read from its first byte.
TEST(VoiceBytes, ReaderTakesVoiceAndSkipsEverythingElseWhole) {
    struct Case {
        const char* what;
        std::uint16_t command;
        std::uint16_t status;
        std::int32_t length;
        std::size_t bytes;
        bool voice;
    };
    const Case cases[] = {
        {"voice", 27, 0, 3, 3, true},
        {"voice with a status", 27, 9, 5, 5, false},
        {"another code, longer than the skip buffer", 55, 0, 5000, 5000, false},
        {"empty voice", 27, 0, 0, 0, false},
        {"negative length", 27, 0, -7, 0, false},
        {"voice beyond its bound", 27, 0, kMaxVoicePacketBytes + 1, kMaxVoicePacketBytes + 1, false},
        {"keep-alive echo", 100, 0, 0, 0, false},
        {"voice at the end", 27, 0, 2, 2, true},
    };
    wire::Bytes stream;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const wire::Bytes f =
            frame(cases[i].command, std::int32_t(i + 1), cases[i].status, cases[i].length, cases[i].bytes);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    wire::ByteReader source(stream);
    const ReadExact read = [&](void* buffer, std::size_t n) { source.read(buffer, n); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        wire::MessageHeader h;
        wire::Bytes payload;
        ASSERT_EQ(readVoiceFrame(read, h, payload), cases[i].voice);
        EXPECT_EQ(h.userId, std::int32_t(i + 1));
        if (cases[i].voice) {
            EXPECT_EQ(payload,
                      wire::Bytes(stream.begin() + source.pos() - cases[i].bytes, stream.begin() + source.pos()));
        }
    }
    EXPECT_TRUE(source.atEnd());
}

TEST(VoiceBytes, ReaderRefusesUnframeableLengthsAndPassesShortReadsOn) {
    wire::MessageHeader h;
    wire::Bytes payload;
    const wire::Bytes huge = frame(27, 1, 0, wire::kMaxFrameLength + 1, 0);
    wire::ByteReader hugeSource(huge);
    EXPECT_THROW(readVoiceFrame([&](void* b, std::size_t n) { hugeSource.read(b, n); }, h, payload), wire::WireError);

    const wire::Bytes cut = frame(27, 1, 0, 100, 40);
    wire::ByteReader cutSource(cut);
    EXPECT_ANY_THROW(readVoiceFrame([&](void* b, std::size_t n) { cutSource.read(b, n); }, h, payload));
}

// Every capture buffer is converted on its own, so it must hold whole codec blocks: a remainder would be
// dropped from each packet.
TEST(VoiceBytes, CaptureBuffersHoldWholeCodecBlocks) {
    struct Case {
        std::int32_t codecIndex;
        int divisor;
        int bytes;
    };
    const Case cases[] = {
        {0, 2, 7680},   // GSM: 12 blocks of 640 PCM bytes instead of 8000
        {2, 2, 16000},  // wideband, one frame per block: exact
        {4, 2, 15360},  // wideband, two frames per block
        {5, 2, 30720},  // ultra-wideband, two frames per block
        {20, 2, 8000},  // PCM
        {0, 0, 7680},   // no divisor counts as 2
        {0, 1000, 640}, // never less than one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codecIndex);
        const auto codec = BuildVoiceFormat(c.codecIndex);
        ASSERT_TRUE(codec);
        const auto pcm = BuildPcmFormat(codec->bitsPerSample, codec->samplesPerSec);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(captureBufferBytes(*pcm, *codec, c.divisor), c.bytes) << c.divisor;
    }
}
