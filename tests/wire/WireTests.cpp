/*
 * Tests for the wire layer's encoders and decoders: the message header and frame builder, the
 * bounds-checked byte reader and writer, the two text layouts, the text record's size rules, the
 * character-set conversions and the OLE date conversion. Most tests write a value, compare it
 * against expected bytes, then read it back, and most also feed short or malformed input to check
 * that it throws WireError or gets clamped.
 */
#include "wire/Bytes.h"
#include "wire/MessageHeader.h"
#include "wire/OleDate.h"
#include "wire/Text.h"
#include "wire/TextRecord.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace wire;

namespace {

// Builds a byte buffer from int literals, keeping only the low 8 bits of each value.
Bytes hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

} // namespace

// A filled header serializes to a fixed 22 bytes, and parse() recovers every field from those
// bytes unchanged, including a negative room.
TEST(MessageHeader, GoldenBytesAndRoundTrip) {
    MessageHeader h;
    h.command = 130;
    h.userId = 0x01020304;
    h.room = -2;
    h.sentAt = 2.5; // 1900-01-01 12:00
    h.length = 29;
    h.status = 54;
    const Bytes expected =
        hex({0x82, 0x00, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0x04, 0x40, 0x1D, 0, 0, 0, 0x36, 0x00});
    EXPECT_EQ(h.bytes(), expected);
    const auto back = MessageHeader::parse(expected);
    EXPECT_EQ(back.command, 130);
    EXPECT_EQ(back.userId, 0x01020304);
    EXPECT_EQ(back.room, -2);
    EXPECT_EQ(back.sentAt, 2.5);
    EXPECT_EQ(back.length, 29);
    EXPECT_EQ(back.status, 54);
}

TEST(MessageHeader, BuildHeaderAndFrame) {
    const auto before = oleNow();
    auto h = buildHeader(57, 0, 7);
    EXPECT_EQ(h.command, 57);
    EXPECT_EQ(h.userId, 0); // before login
    EXPECT_EQ(h.room, 7);
    EXPECT_EQ(h.length, 0);
    EXPECT_EQ(h.status, 0);
    EXPECT_GE(h.sentAt, before);
    // OLE dates count days, so 1.0 / 86400 is one second and the bound allows five seconds between
    // the two clock readings.
    EXPECT_LT(h.sentAt - before, 1.0 / 86400 * 5);

    const Bytes payload = hex({1, 2, 3, 4, 5});
    h.length = 3;
    // The last argument limits the payload to 3 of its 5 bytes, so the frame is 22 header bytes
    // plus 3 payload bytes = 25, and the payload starts at index 22.
    const Bytes frame = buildFrame(h, payload, 3);
    ASSERT_EQ(frame.size(), 25u);
    EXPECT_EQ(frame[22], 1);
    EXPECT_EQ(frame[24], 3);
    EXPECT_EQ(MessageHeader::parse(frame).length, 3);
}

TEST(ByteReader, ShortReadsThrowAndNeverReadPastTheEnd) {
    const Bytes b = hex({1, 2, 3});
    ByteReader r(b);
    // Reads are little-endian: the bytes 1, 2 give 0x0201.
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_THROW(r.u16(), WireError);
    EXPECT_EQ(r.pos(), 2u); // a failed read consumes nothing
    EXPECT_EQ(r.u8(), 3);
    EXPECT_THROW(r.u8(), WireError);
    EXPECT_THROW(r.skip(1), WireError);
    EXPECT_THROW(r.seek(4), WireError);
    ByteReader r2(b);
    // A count near SIZE_MAX must throw instead of letting the position arithmetic wrap.
    EXPECT_THROW(r2.bytes(static_cast<std::size_t>(-1)), WireError);
    EXPECT_THROW(MessageHeader::parse(b), WireError);
}

TEST(ByteWriter, LittleEndianAndBigEndianMarker) {
    ByteWriter w;
    w.i32(-1);
    w.u16(0xABCD);
    w.u32be(250);
    w.f64(1.0);
    // Every field is little-endian except u32be, which writes 250 as 0, 0, 0, 250.
    EXPECT_EQ(w.buffer(), hex({0xFF, 0xFF, 0xFF, 0xFF, 0xCD, 0xAB, 0, 0, 0, 250, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    ByteReader r(w.buffer());
    EXPECT_EQ(r.i32(), -1);
    EXPECT_EQ(r.u16(), 0xABCD);
    EXPECT_EQ(r.u32be(), 250u);
    EXPECT_EQ(r.f64(), 1.0);
}

TEST(FixedText, CutToCapacityOnWriteAndClampedOnRead) {
    const std::string name(60, 'n');
    ByteWriter w;
    FixedText::write(w, name, 50);
    // Writing always takes one length byte plus the full capacity: a 60-character name is cut to
    // 50, and 1 + 50 = 51 bytes are written.
    ASSERT_EQ(w.size(), 51u);
    EXPECT_EQ(w.buffer()[0], 50);
    ByteReader r(w.buffer());
    EXPECT_EQ(FixedText::read(r, 50), std::string(50, 'n'));

    Bytes shortName = hex({3, 'a', 'b', 'c', 0, 0});
    ByteReader r2(shortName);
    // The read consumes the whole capacity even when the length is shorter: 1 + 5 bytes, so the
    // reader ends up at the end.
    EXPECT_EQ(FixedText::read(r2, 5), "abc");
    EXPECT_TRUE(r2.atEnd());

    Bytes overlong = hex({200, 'x', 'y', 'z'}); // length byte above N is taken as N
    ByteReader r3(overlong);
    EXPECT_EQ(FixedText::read(r3, 3), "xyz");

    Bytes truncated = hex({2, 'a'});
    ByteReader r4(truncated);
    // A capacity of 5 needs 6 bytes, and only 2 are present.
    EXPECT_THROW(FixedText::read(r4, 5), WireError);
}

TEST(CountedText, CountsAndBounds) {
    ByteWriter w;
    CountedText::write(w, "hello");
    // A 4-byte little-endian count, then the characters without a terminator.
    EXPECT_EQ(w.buffer(), hex({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
    ByteReader r(w.buffer());
    EXPECT_EQ(CountedText::read(r), "hello");

    Bytes negative = hex({0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    ByteReader r2(negative);
    EXPECT_EQ(CountedText::read(r2), "");
    // A negative count reads as empty text and consumes only the 4 count bytes.
    EXPECT_EQ(r2.pos(), 4u);

    Bytes huge = hex({0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    ByteReader r3(huge);
    // A count of 0x7FFFFFFF is far beyond the one byte left, so the read throws instead of
    // returning a short string.
    EXPECT_THROW(CountedText::read(r3), WireError);
}

TEST(TextRecord, OneLineGoldenBytes) {
    // c = 2 characters: textBytes = 2c + 6, header length = 2c + 25.
    auto t = makeTextRecord(7, 0, 1001, {u"Hi"}, TextRecord::Public);
    // 10 = the 2 UTF-16 characters (4 bytes) + CR LF (4 bytes) + the 2-byte terminator; wireSize
    // adds the 18 fixed bytes and 1 padding byte: 18 + 10 + 1 = 29.
    EXPECT_EQ(t.textBytes, 10);
    EXPECT_EQ(t.wireSize(), 29u);
    ByteWriter w;
    t.write(w);
    const Bytes expected = hex({7,   0, 0,   0, 0,    0, 0,    0, 0xE9, 0x03, 0, 0, 10, 0, 0, 0, 0, 0, //
                                'H', 0, 'i', 0, '\r', 0, '\n', 0, 0,    0,    0});
    EXPECT_EQ(w.buffer(), expected);
    ByteReader r(w.buffer());
    auto back = TextRecord::read(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back.utf16(), u"Hi\r\n");
    EXPECT_EQ(back.fromId, 7);
    EXPECT_EQ(back.room, 1001);
}

TEST(TextRecord, NoLinesStillCarriesTheTerminator) {
    auto t = makeTextRecord(1, 2, 3, {}, TextRecord::Private);
    // With no lines only the 2-byte terminator remains, so wireSize is 18 + 2 + 1 = 21.
    EXPECT_EQ(t.textBytes, 2);
    EXPECT_EQ(t.wireSize(), 21u); // the header's length
    ByteWriter w;
    t.write(w);
    ByteReader r(w.buffer());
    EXPECT_EQ(TextRecord::read(r).utf16(), u"");

    // textBytes 0: only the 18 fixed bytes.
    Bytes bare(18, 0);
    ByteReader r2(bare);
    auto empty = TextRecord::read(r2);
    EXPECT_EQ(empty.textBytes, 0);
    EXPECT_EQ(empty.wireSize(), 18u);
}

TEST(TextRecord, LongTextIsCutToWhatTextBytesCanDescribe) {
    std::u16string big(40000, u'a');
    big[32765] = 0xD83D; // a surrogate pair across the cut
    big[32766] = 0xDE00;
    auto t = makeTextRecord(1, 0, 1, {big}, 0);
    // The pair straddles the cut, so neither half is kept and no line break is added: 32765 units
    // are 65530 bytes, plus the 2-byte terminator gives 65532, within the 65534 bound.
    EXPECT_EQ(t.textBytes, 32765 * 2 + 2);
    EXPECT_LE(t.textBytes, 65534);
    EXPECT_EQ(t.utf16().size(), 32765u);
}

TEST(TextRecord, TruncatedPayloadThrows) {
    auto t = makeTextRecord(1, 0, 1, {u"hello"}, 0);
    ByteWriter w;
    t.write(w);
    Bytes b = w.take();
    // Dropping the final byte must make the read throw, not return a record without its padding.
    b.resize(b.size() - 1); // the padding byte is missing
    ByteReader r(b);
    EXPECT_THROW(TextRecord::read(r), WireError);
}

TEST(Encodings, ConversionsBothWays) {
    EXPECT_EQ(cp1252ToUtf8("\x80\xE9"), "\u20AC\u00E9");
    // A character with no CP1252 form becomes '?'.
    EXPECT_EQ(utf8ToCp1252("\u20AC\u00E9\u4E2D"), "\x80\xE9?");
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += static_cast<char>(i);
    // Each byte from 1 to 255 must survive the trip to UTF-8 and back.
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);

    EXPECT_EQ(utf8ToUtf16("a\xF0\x9F\x98\x80"), std::u16string(u"a\U0001F600"));
    EXPECT_EQ(utf16ToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
    // Each invalid sequence becomes one U+FFFD: the overlong two-byte pair gives one and the stray
    // 0xFF another, after which decoding resumes at 'z'.
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF\xFFz"), std::u16string(u"\uFFFD\uFFFDz")); // overlong pair, stray byte
    // A lone high surrogate is written as the UTF-8 form of U+FFFD.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16leFromBytes(utf16leBytes(u"\u00E9x")), u"\u00E9x");
}

TEST(OleDate, KnownDatesAndRoundTrip) {
    std::tm tm{};
    tm.tm_year = 2011 - 1900;
    // tm_mon counts from 0, so 5 is June; mktime reads the fields as local time, and tm_isdst = -1
    // lets it choose daylight saving.
    tm.tm_mon = 5;
    tm.tm_mday = 1;
    tm.tm_hour = 18;
    tm.tm_isdst = -1;
    const auto t = Clock::from_time_t(std::mktime(&tm));
    // 18:00 is three quarters of a day, so the fraction is .75.
    EXPECT_DOUBLE_EQ(toOleDate(t), 40695.75);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(fromOleDate(40695.75) - t).count(), 0);

    const auto now = Clock::now();
    const auto back = fromOleDate(toOleDate(now));
    EXPECT_LT(std::chrono::abs(back - now), std::chrono::milliseconds(1));
    // The result is discarded; the call only has to return.
    fromOleDate(std::numeric_limits<double>::quiet_NaN()); // no crash on garbage
}
