/*
 * Pins the byte layout of the three fixed-size session records. Each golden test builds a record
 * through its setters and compares what write produces against a hand-assembled buffer. It then
 * reads that buffer back and checks the getters and a byte-exact rewrite. Texts are a length byte
 * followed by the characters, numbers are little-endian, and bytes the records do not interpret
 * must survive a read and a write unchanged. Over-long texts, oversized length bytes, time-zone
 * clamping and one-byte-short input are covered too.
 */
#include "wire/SessionRecords.h"

#include <gtest/gtest.h>

#include <climits>

using namespace wire;

namespace {

// Overwrites bytes from off onward; the caller keeps off plus the list size within b, since
// std::copy checks no bounds.
void put(Bytes& b, std::size_t off, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), b.begin() + std::ptrdiff_t(off));
}

// Lays a text out as the records store it, with its length in the byte at off and the characters
// from off + 1; only for texts under 256 characters, as the length is cut to one byte.
void putText(Bytes& b, std::size_t off, std::string_view text) {
    b[off] = std::uint8_t(text.size());
    std::copy(text.begin(), text.end(), b.begin() + std::ptrdiff_t(off) + 1);
}

// Serializes a record through its own write into a fresh ByteWriter and returns the taken bytes.
template <typename Record>
Bytes bytesOf(const Record& record) {
    ByteWriter w;
    record.write(w);
    return w.take();
}

// Reads a default-constructed record through its own read; a buffer that is too short surfaces as
// the WireError that read throws.
template <typename Record>
Record readBack(const Bytes& b) {
    ByteReader r(b);
    Record record;
    record.read(r);
    return record;
}

} // namespace

TEST(SessionRecords, SizesAreFixed) {
    EXPECT_EQ(ParticipantRecord::kSize, 761u);
    EXPECT_EQ(ParticipantStatusRecord::kSize, 15u);
    EXPECT_EQ(RequestRecord::kSize, 221u);
}

TEST(SessionRecords, ParticipantRecordGoldenBytes) {
    ParticipantRecord p;
    p.setUserId(0x01020304);
    p.setShortName("ann");
    p.setDisplayName("Ann \xC3\x89lise");
    p.setEmail("ann@example.org");
    p.setLocation("Lyon");
    p.setRoleValue(1000);
    p.setGender("F");
    p.setProfession("Teacher");
    p.setSecondLocation("x");
    p.setLanguages("fr, en");
    p.setLoginTime(45000.5);
    p.setTimeZoneBias(-330);
    p.setAwayState(2);

    // Each text's room runs from its length byte to the next field: the short name at 4..24 holds
    // up to 20 characters, the location at 283..337 up to 54 and the gender at 342..353 up to 11.
    Bytes expected(761, 0);
    put(expected, 0, {0x04, 0x03, 0x02, 0x01});
    putText(expected, 4, "ann");
    putText(expected, 25, "Ann \xC3\x89lise");
    putText(expected, 154, "ann@example.org");
    putText(expected, 283, "Lyon");
    // 1000 as a little-endian 32-bit value: 0x3E8 gives E8 03 00 00.
    put(expected, 338, {0xE8, 0x03, 0x00, 0x00});
    putText(expected, 342, "F");
    putText(expected, 354, "Teacher");
    putText(expected, 455, "x");
    putText(expected, 584, "fr, en");
    // 45000.5 as a little-endian IEEE double, so its high bytes 40 E5 F9 10 come last.
    put(expected, 697, {0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40});
    // -330 in two's complement is 0xFFFFFEB6, stored as B6 FE FF FF.
    put(expected, 705, {0xB6, 0xFE, 0xFF, 0xFF});
    expected[709] = 2;
    EXPECT_EQ(bytesOf(p), expected);

    expected[740] = 0x5A; // not interpreted: must travel unchanged
    const auto back = readBack<ParticipantRecord>(expected);
    EXPECT_EQ(back.userId(), 0x01020304);
    EXPECT_EQ(back.displayName(), "Ann \xC3\x89lise");
    EXPECT_EQ(back.location(), "Lyon");
    EXPECT_TRUE(back.isModerator());
    EXPECT_EQ(back.languages(), "fr, en");
    EXPECT_EQ(back.loginTime(), 45000.5);
    EXPECT_EQ(back.timeZoneBias(), -330);
    EXPECT_EQ(back.awayState(), 2);
    EXPECT_EQ(bytesOf(back), expected);
}

TEST(SessionRecords, LongTextsStayInsideTheirFields) {
    ParticipantRecord p;
    p.setRoleValue(1000);
    // The role is set first, so a text setter writing past its field would show up as a changed
    // role value.
    p.setLocation(std::string(80, 'L'));
    p.setGender(std::string(20, 'G'));
    EXPECT_EQ(p.location().size(), 54u); // the location field ends where the role value begins
    EXPECT_EQ(p.roleValue(), 1000);
    EXPECT_EQ(p.gender().size(), 11u);
    EXPECT_EQ(p.raw()[354], 0); // profession's length byte untouched

    Bytes b(761, 0);
    b[283] = 255; // a length byte beyond the field reads as full, not into the role value
    EXPECT_EQ(readBack<ParticipantRecord>(b).location().size(), 54u);
}

TEST(SessionRecords, TimeZoneBiasBeyondTwelveHoursIsUtc) {
    // Biases are minutes: 720 is exactly twelve hours and is kept, while one minute more in either
    // direction falls to 0, as do both int extremes.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-330, -330}, {720, 720},   {-720, -720}, {721, 0},
                                                           {-721, 0},    {INT_MAX, 0}, {INT_MIN, 0}};
    for (const auto& [bias, clamped] : cases) {
        ParticipantRecord p;
        p.setTimeZoneBias(bias);
        EXPECT_EQ(p.clampedTimeZoneBias(), clamped) << bias;
    }
}

TEST(SessionRecords, StatusRecordGoldenBytes) {
    ParticipantStatusRecord s;
    s.setUserId(7);
    s.setMicrophoneState(4);
    s.setWebcamState(2);
    s.setMayWriteOnBoards(true);
    s.setMotion(1005);
    // The user id is at 0..3, the microphone at 5, the webcam at 6 and the boards flag at 7.
    // Motion 1005 = 0x3ED sits at 9..12, and bytes 4, 8, 13 and 14 are left at 0.
    const Bytes expected = {0x07, 0, 0, 0, 0, 4, 2, 1, 0, 0xED, 0x03, 0, 0, 0, 0};
    EXPECT_EQ(bytesOf(s), expected);

    // Markers in the bytes the record does not interpret show that read keeps them and write puts
    // them back.
    Bytes carried = expected;
    carried[4] = 0x11;
    carried[8] = 0x22;
    carried[13] = 0x33;
    carried[14] = 0x44;
    const auto back = readBack<ParticipantStatusRecord>(carried);
    EXPECT_EQ(back.userId(), 7);
    EXPECT_EQ(back.microphoneState(), 4);
    EXPECT_EQ(back.webcamState(), 2);
    EXPECT_TRUE(back.mayWriteOnBoards());
    EXPECT_EQ(back.motion(), 1005);
    EXPECT_EQ(bytesOf(back), carried);
}

TEST(SessionRecords, RequestRecordGoldenBytes) {
    RequestRecord r;
    r.setRequestNumber(65535);
    r.setSenderId(42);
    r.setValue(0);
    r.setRequestTime(40695.25);
    r.setKind(RequestRecord::MicrophoneRequest);
    r.setText("hi");

    // The request number is two bytes at 0 (65535 is FF FF), the sender id is at 2..5, the value
    // at 6..9 and the time double at 10..17. The kind byte sits at 18, the text's length byte at
    // 19 with room up to 219, and the last byte is 220.
    Bytes expected(221, 0);
    put(expected, 0, {0xFF, 0xFF, 42, 0, 0, 0});
    put(expected, 10, {0x00, 0x00, 0x00, 0x00, 0xE8, 0xDE, 0xE3, 0x40});
    expected[18] = 8;
    putText(expected, 19, "hi");
    EXPECT_EQ(bytesOf(r), expected);

    const auto back = readBack<RequestRecord>(expected);
    EXPECT_EQ(back.requestNumber(), 65535);
    EXPECT_EQ(back.senderId(), 42);
    EXPECT_EQ(back.requestTime(), 40695.25);
    EXPECT_EQ(back.kind(), RequestRecord::MicrophoneRequest);
    EXPECT_EQ(back.text(), "hi");

    // 300 characters are cut to the 200 the text field holds.
    r.setText(std::string(300, 't'));
    EXPECT_EQ(r.text().size(), 200u);
    EXPECT_EQ(r.raw()[220], 0); // the closing byte stays 0
}

TEST(SessionRecords, ShortInputThrows) {
    // Each record gets a buffer exactly one byte shorter than its kSize, and read must throw
    // WireError.
    auto shortRead = [](auto record, std::size_t size) {
        Bytes b(size, 0);
        ByteReader r(b);
        EXPECT_THROW(record.read(r), WireError) << size;
    };
    shortRead(ParticipantRecord{}, 760);
    shortRead(ParticipantStatusRecord{}, 14);
    shortRead(RequestRecord{}, 220);
}
