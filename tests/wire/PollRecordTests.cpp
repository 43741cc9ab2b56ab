/*
 * Fixes the 221-byte PollRecord layout and the breakout payloads of room members and room moves.
 * Each record is written and compared with expected bytes, then read back. Short or truncated
 * input either drops the incomplete trailing record or throws WireError.
 */
#include "wire/PollRecords.h"

#include <gtest/gtest.h>

using namespace wire;

TEST(PollRecords, PollRecordGoldenBytes) {
    PollRecord p;
    p.setId(0x01020304);
    p.setFromId(7);
    p.setToId(0);
    p.setPingType(PollRecord::Poll);
    p.setMustReply(true);
    p.setMultipleAnswers(false);
    p.setAnswerMask(0x3000000);
    p.setQuestion("Ready?");
    Bytes expected(221, 0);
    // Id, fromId and toId as int32. Then Poll as a two-byte 2, then the mustReply and
    // multiple-answers bytes. Then the answer mask at 16..19 (0x03000000 little-endian), and
    // finally the question's length byte at 20.
    const std::uint8_t head[] = {4, 3, 2, 1, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 3, 6};
    std::copy(std::begin(head), std::end(head), expected.begin());
    std::copy_n("Ready?", 6, expected.begin() + 21);
    ByteWriter w;
    p.write(w);
    EXPECT_EQ(w.buffer(), expected);

    PollRecord back;
    ByteReader r(expected);
    back.read(r);
    EXPECT_EQ(back.question(), "Ready?");
    EXPECT_EQ(back.answerMask(), 50331648);
    EXPECT_TRUE(back.mustReply());
    EXPECT_EQ(back.pingType(), PollRecord::Poll);
}

TEST(PollRecords, AQuestionIsCutTo200BytesAndALongLengthByteReadsAsFull) {
    PollRecord p;
    p.setQuestion(std::string(300, 'q'));
    EXPECT_EQ(p.question().size(), 200u);
    // A length byte above the 200-byte capacity is limited to 200 when read.
    p.raw()[20] = 255;
    EXPECT_EQ(p.question().size(), 200u);
}

TEST(PollRecords, BreakoutPayloadsRoundTripAndShortRecordsAreDropped) {
    RoomMembers m;
    m.room = 12;
    m.members.resize(2);
    m.members[0].setUserId(5);
    m.members[1].setUserId(6);
    ByteWriter w;
    m.write(w);
    // These 100 bytes are less than one UserRecord, so read drops them but still consumes them, as
    // atEnd shows.
    w.zeros(100); // a record cut short
    ASSERT_EQ(w.size(), 4 + 2 * UserRecord::kSize + 100);
    ByteReader r(w.buffer());
    const auto back = RoomMembers::read(r);
    EXPECT_EQ(back.room, 12);
    ASSERT_EQ(back.members.size(), 2u);
    EXPECT_EQ(back.members[1].userId(), 6);
    EXPECT_TRUE(r.atEnd());

    ByteWriter pair;
    writePair(pair, RoomMove{3, 1001});
    // Two little-endian int32: 3, then 1001 (0x3E9).
    EXPECT_EQ(pair.buffer(), (Bytes{3, 0, 0, 0, 0xE9, 3, 0, 0}));
    // Three bytes cannot hold the 4-byte room number.
    const Bytes tooShort{1, 2, 3};
    ByteReader shortReader(tooShort);
    EXPECT_THROW(RoomMembers::read(shortReader), WireError);
}
