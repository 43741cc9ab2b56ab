/*
 * Fixes the 40-byte layout of RemoteAudioRecord. A request from request() and a reply with every
 * field set are written and compared byte for byte, then the reply is read back field by field,
 * and a record one byte short must throw WireError.
 */
#include "wire/AudioRecords.h"

#include <gtest/gtest.h>

using namespace wire;

// Every field at its offset, in both directions: a request as a moderator builds it, then a full reply.
TEST(RemoteAudioRecord, GoldenBytesOfARequestAndAReply) {
    EXPECT_EQ(RemoteAudioRecord::kSize, 40u);
    // The integers are little-endian: requester 0x01020304 is written as 04 03 02 01.
    const RemoteAudioRecord request = RemoteAudioRecord::request(0x01020304, 7, RemoteAudioRecord::Report);
    const Bytes expectedRequest = {
        0x04, 0x03, 0x02, 0x01, // requester
        7,    0,    0,    0,    // target
        0,    0,    0,    0,    // audio state
        0xFF, 0xFF, 0xFF, 0xFF, // playback device: keep
        0,    0,                // speaker volume
        0xFF, 0xFF, 0xFF, 0xFF, // nothing
        0xFF, 0xFF, 0xFF, 0xFF, // capture device: keep
        0,    0,                // microphone level
        0xFF, 0xFF, 0xFF, 0xFF, // boost: keep
        0,    0,    0,    0,    // command 0
        0,    0,    0,    0,    // playback buffers
    };
    ByteWriter w;
    request.write(w);
    EXPECT_EQ(w.buffer(), expectedRequest);

    // The reply starts as a copy, so the requester and target bytes match the request's.
    RemoteAudioRecord reply = request;
    reply.setAudioState(1);
    reply.setPlaybackDevice(2);
    reply.setSpeakerVolume(0xABCD);
    reply.setCaptureDevice(3);
    reply.setMicLevel(0x1234);
    reply.setBoost(1);
    reply.setCommand(RemoteAudioRecord::Restore);
    reply.setPlaybackBuffers(5);
    ByteWriter rw;
    reply.write(rw);
    const Bytes& b = rw.buffer();
    // Volume 0xABCD fills two bytes as CD AB. The four 0xFF bytes after it are unchanged from the
    // request. Restore is written as 2 at offset 32.
    const Bytes expectedReply = {4,    3,    2, 1, 7, 0, 0,    0,    1, 0, 0, 0, 2, 0, 0, 0, 0xCD, 0xAB, 0xFF, 0xFF,
                                 0xFF, 0xFF, 3, 0, 0, 0, 0x34, 0x12, 1, 0, 0, 0, 2, 0, 0, 0, 5,    0,    0,    0};
    EXPECT_EQ(b, expectedReply);

    ByteReader r(b);
    RemoteAudioRecord back;
    back.read(r);
    EXPECT_EQ(back.requester(), 0x01020304);
    EXPECT_EQ(back.target(), 7);
    EXPECT_EQ(back.audioState(), 1);
    EXPECT_EQ(back.playbackDevice(), 2);
    EXPECT_EQ(back.speakerVolume(), 0xABCD);
    EXPECT_EQ(back.captureDevice(), 3);
    EXPECT_EQ(back.micLevel(), 0x1234);
    EXPECT_EQ(back.boost(), 1);
    EXPECT_EQ(back.command(), RemoteAudioRecord::Restore);
    EXPECT_EQ(back.playbackBuffers(), 5);

    // 39 bytes, one short of kSize.
    Bytes shortRecord(b.begin(), b.begin() + 39);
    ByteReader shortReader(shortRecord);
    EXPECT_THROW(back.read(shortReader), WireError);
}
