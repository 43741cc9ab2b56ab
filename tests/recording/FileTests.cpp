// The recording file as the player reads it: the header's two fields at their offsets, records read only as far
// as the bytes are available, damage ending the readable part, and the voice codec from the first record.

#include "recording/PlaybackTarget.h"
#include "recording/RecordingKit.h"

#include "wire/MessageCodes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace recording;
using namespace recording_testing;

namespace {

// Writes the bytes to r.al7 in the given directory and opens that path. With streamed true, the
// tests then use setAvailable to decide how much of the file the reader may see.
std::shared_ptr<TRecordingSource> sourceOf(const QTemporaryDir& dir, const wire::Bytes& bytes, bool streamed) {
    const QString path = dir.filePath(QStringLiteral("r.al7"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    f.close();
    return TRecordingSource::open(path, streamed);
}

} // namespace

// Worked bytes: EndOffset 0x11223344 puts its low byte 0x44 at offset 225 and its high byte 0x11
// at 228. The record count 0xAABBCCDD puts 0xDD at 480 and 0xAA at 483. So both fields are
// little-endian inside a 740-byte header. A header that was only marked as ours carries the
// signature but is not finished.
TEST(RecordingFile, HeaderFieldsSitAtTheirOffsetsLittleEndian) {
    wire::RecordingHeader h;
    h.setEndOffset(0x11223344);
    h.setRecordCount(0xAABBCCDDu);
    h.markAsOurs();
    const auto& raw = h.raw();
    ASSERT_EQ(raw.size(), 740u);
    EXPECT_EQ(raw[225], 0x44);
    EXPECT_EQ(raw[228], 0x11);
    EXPECT_EQ(raw[480], 0xDD);
    EXPECT_EQ(raw[483], 0xAA);
    EXPECT_EQ(h.signature(), wire::kRecordingSignature);
    EXPECT_FALSE(h.finished());
}

// restampedHeader rewrites the send time inside an already serialized header. Parsing the result
// back shows that every other field is unchanged.
TEST(RecordingFile, TheRecorderRestampsOnlySentAt) {
    wire::MessageHeader m;
    m.command = 130;
    m.userId = 5;
    m.room = 1001;
    m.sentAt = 1.5;
    m.length = 3;
    m.status = 2;
    const auto restamped = wire::MessageHeader::parse(wire::restampedHeader(m.bytes(), 45000.25));
    EXPECT_EQ(restamped.sentAt, 45000.25);
    EXPECT_EQ(restamped.command, 130);
    EXPECT_EQ(restamped.userId, 5);
    EXPECT_EQ(restamped.room, 1001);
    EXPECT_EQ(restamped.length, 3);
    EXPECT_EQ(restamped.status, 2);
}

TEST(RecordingFile, RecordsAreReadOnlyAsFarAsTheyAreAvailable) {
    QTemporaryDir dir;
    TRecordingBuilder b;
    b.chat(QStringLiteral("one"), 0).chat(QStringLiteral("two"), 5);
    const wire::Bytes bytes = b.bytes();
    auto source = sourceOf(dir, bytes, true);
    const auto header = wire::readRecordingHeader(bytes);
    TRecordReader reader(source, *header);
    TRecord r;
    // No record bytes are available yet, so the reader answers NotYet rather than End or Damaged.
    EXPECT_EQ(reader.next(r), TReadOutcome::NotYet);

    // The first record ends after the 740-byte file header, its 22-byte message header, and the
    // payload length read from that header.
    const std::int64_t firstEnd = 740 + 22 + wire::MessageHeader::parse(std::span(bytes).subspan(740)).length;
    source->setAvailable(firstEnd + 10); // the second header only in part
    ASSERT_EQ(reader.next(r), TReadOutcome::Record);
    EXPECT_EQ(r.index, 1u);
    // With only 10 bytes of the next header present, the reader stops without consuming them, so
    // its position stays at the end of the first record.
    EXPECT_EQ(reader.next(r), TReadOutcome::NotYet);
    EXPECT_EQ(reader.position(), firstEnd);

    source->setAvailable(firstEnd + 22); // the header, not its payload: its time counts already
    EXPECT_EQ(reader.next(r), TReadOutcome::NotYet);
    // The complete header already moves lastStamp to the second record's time, at(5), while the
    // position still marks that record's start.
    EXPECT_DOUBLE_EQ(reader.lastStamp(), at(5));
    EXPECT_EQ(reader.position(), firstEnd);

    source->setAvailable(std::int64_t(bytes.size()));
    ASSERT_EQ(reader.next(r), TReadOutcome::Record);
    EXPECT_EQ(r.index, 2u);
    EXPECT_EQ(r.header.command, wire::code(wire::Msg::msgText));
    // The frame holds the message header and the payload, so for this last record its size is
    // everything after firstEnd.
    EXPECT_EQ(r.frame->size(), bytes.size() - std::size_t(firstEnd));
    EXPECT_EQ(reader.next(r), TReadOutcome::End);
}

TEST(RecordingFile, UnwrittenAndDamagedRecords) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::uint16_t command;
        std::int32_t length;
        TReadOutcome outcome;
    };
    // Every case carries a 4-byte payload, and its EndOffset covers exactly the message header and
    // those 4 bytes. So a length of 1000 reaches past EndOffset, while kMaxFrameLength + 1 is
    // refused whatever the offset.
    const Case cases[] = {
        {"command 0 is not written yet", 0, 4, TReadOutcome::NotYet},
        {"a negative length", 130, -1, TReadOutcome::Damaged},
        {"a length past EndOffset", 130, 1000, TReadOutcome::Damaged},
        {"a length beyond any frame", 130, wire::kMaxFrameLength + 1, TReadOutcome::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire::MessageHeader h;
        h.command = c.command;
        h.length = c.length;
        wire::Bytes body = h.bytes();
        body.resize(body.size() + 4);
        wire::RecordingHeader header;
        // EndOffset ends right after this single record, which is what makes the length of 1000
        // too long.
        header.setEndOffset(static_cast<std::int32_t>(740 + body.size()));
        wire::Bytes file(header.raw().begin(), header.raw().end());
        file.insert(file.end(), body.begin(), body.end());
        // The source is not streamed, so everything written is available and each outcome depends
        // on the message header alone.
        TRecordReader reader(sourceOf(dir, file, false), header);
        TRecord r;
        EXPECT_EQ(reader.next(r), c.outcome);
    }
}

TEST(RecordingFile, TheVoiceCodecComesFromTheFirstRecord) {
    QTemporaryDir dir;
    // The older room entry: the room record right at the start of a 1418-byte payload.
    wire::RoomRecord room;
    room.setCodecIndex(5);
    wire::Bytes older(room.raw().begin(), room.raw().end());
    older.resize(1418);

    // Three sources are checked. A builder room entry with codec 3 gives 3. The raw command 75
    // carrying the older 1418-byte payload, whose room record says 5, gives 5. A recording that
    // opens with a chat gives 0.
    EXPECT_EQ(recordedCodecIndex(*sourceOf(dir, TRecordingBuilder().roomEntry(3).bytes(), false)), 3);
    EXPECT_EQ(recordedCodecIndex(*sourceOf(dir, TRecordingBuilder().add(75, 0, older).bytes(), false)), 5);
    EXPECT_EQ(recordedCodecIndex(*sourceOf(dir, TRecordingBuilder().chat(QStringLiteral("hi"), 0).bytes(), false)), 0);
}
