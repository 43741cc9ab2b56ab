/*
 * Fixes the sizes and field offsets of the login-time records by writing them through ByteWriter
 * or reading raw() directly. Texts sit in fixed slots as a length byte followed by their bytes.
 * UserRecord must also carry bytes it does not interpret through a write and read.
 */
#include "wire/LoginRecords.h"

#include <gtest/gtest.h>

using namespace wire;

TEST(LoginRecords, SizesAreFixed) {
    EXPECT_EQ(VersionRecord::kSize, 32u);
    EXPECT_EQ(LoginRecord::kSize, 106u);
    EXPECT_EQ(UserRecord::kSize, 1119u);
    EXPECT_EQ(StartupInfo::kSize, 519u);
    EXPECT_EQ(RoomListEntry::kSize, 404u);
    EXPECT_EQ(RoomRecord::kSize, 1430u);
    EXPECT_EQ(ServiceRecord::kSize, 604u);
}

TEST(LoginRecords, VersionRecordGoldenBytes) {
    VersionRecord v;
    v.setVersion("7.3");
    v.setReleaseDate("Jun-01-2011");
    // Unused bytes are zero. The version slot starts at 0 and the date slot at 11, so the version
    // slot takes a length byte plus 10.
    Bytes expected(32, 0);
    expected[0] = 3;
    std::copy_n("7.3", 3, expected.begin() + 1);
    expected[11] = 11;
    std::copy_n("Jun-01-2011", 11, expected.begin() + 12);
    ByteWriter w;
    v.write(w);
    EXPECT_EQ(w.buffer(), expected);
}

TEST(LoginRecords, LoginRecordKeepsThePasswordUntrimmed) {
    LoginRecord l;
    l.setPassword(" pw ");
    l.setUserName("ann");
    ByteWriter w;
    l.write(w);
    const Bytes& b = w.buffer();
    // The first four bytes stay zero; the password slot starts at 4.
    EXPECT_EQ(b[0] | b[1] | b[2] | b[3], 0);
    EXPECT_EQ(b[4], 4);
    // The spaces survive, so the password is written as given.
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 9), " pw ");
    EXPECT_EQ(b[55], 3);
    EXPECT_EQ(std::string(b.begin() + 56, b.begin() + 59), "ann");
}

TEST(LoginRecords, UserRecordFieldsAtTheirOffsetsAndUnknownBytesCarried) {
    UserRecord u;
    // Set directly in the raw storage. The readback at the end proves that write and read copy the
    // whole record, not only the known fields.
    u.raw()[900] = 0xAB; // not interpreted, must survive
    u.setUserId(42);
    u.setRoom(1001);
    u.setFullName("Ann \xC3\x89lise");
    u.setAccountRole(1000);
    u.setJoinRoom(12);
    u.setLoginTime(40695.5);
    u.setTimeZoneBias(-60);
    u.setUserName("ann");
    ByteWriter w;
    u.write(w);
    const Bytes& b = w.buffer();
    EXPECT_EQ(b[0], 42);
    EXPECT_EQ(b[4] | (b[5] << 8), 1001);
    // The full name has four ASCII bytes, a two-byte letter and four more, making 10 UTF-8 bytes.
    EXPECT_EQ(b[29], 10);
    EXPECT_EQ(b[647] | (b[648] << 8), 1000);
    EXPECT_EQ(b[956], 12);
    EXPECT_EQ(b[1068], 3);
    UserRecord back;
    ByteReader r(b);
    back.read(r);
    EXPECT_EQ(back.userId(), 42);
    EXPECT_EQ(back.fullName(), "Ann \xC3\x89lise");
    // Set from the account role of 1000 written above.
    EXPECT_TRUE(back.isModerator());
    EXPECT_EQ(back.loginTime(), 40695.5);
    EXPECT_EQ(back.timeZoneBias(), -60);
    EXPECT_EQ(back.userName(), "ann");
    EXPECT_EQ(back.raw()[900], 0xAB);
}

TEST(LoginRecords, ShortBufferThrows) {
    // One byte short of UserRecord::kSize.
    Bytes b(1118, 0);
    ByteReader r(b);
    UserRecord u;
    EXPECT_THROW(u.read(r), WireError);
}

TEST(LoginRecords, RoomRecordAndServiceRecordOffsets) {
    RoomRecord room;
    room.setRoom(1001);
    room.setName("Demo Classroom");
    room.setCodecIndex(3);
    room.setTalkerLimit(2);
    // The room name has 14 characters; its length byte sits at offset 4, after the room number.
    EXPECT_EQ(room.raw()[1355], 3);
    EXPECT_EQ(room.raw()[1363], 2);
    EXPECT_EQ(room.raw()[4], 14);
    ServiceRecord s;
    s.setPictureBaseAddress(std::string(200, 'h'));
    // The 200-character address is cut to the slot's 148 characters, and the length byte at 455
    // records that.
    EXPECT_EQ(s.raw()[455], 148); // at most 148 characters
    EXPECT_EQ(s.pictureBaseAddress().size(), 148u);
}
