#pragma once
// Records of the handshake, the room list and room entry. Text fields are returned as they travel: UTF-8 for
// names and titles, the 8-bit code page for the rest (convert with wire/Text.h).

#include "wire/FixedRecord.h"

namespace wire {

/// Sent raw by the client and returned by the server after a header: product version and release date.
struct VersionRecord : FixedRecord<32> {
    std::string version() const { return textAt(0, 10); }
    std::string releaseDate() const { return textAt(11, 20); }
    void setVersion(std::string_view v) { setTextAt(0, 10, v); }
    void setReleaseDate(std::string_view d) { setTextAt(11, 20, d); }
};

/// Sent raw after the channel marker of the main connection.
struct LoginRecord : FixedRecord<106> {
    std::string password() const { return textAt(4, 50); }
    std::string userName() const { return textAt(55, 50); }
    void setPassword(std::string_view p) { setTextAt(4, 50, p); }
    void setUserName(std::string_view n) { setTextAt(55, 50, n); }
};

/// The own user record, returned by login and by room entry.
struct UserRecord : FixedRecord<1119> {
    std::int32_t userId() const { return i32At(0); }
    std::int32_t room() const { return i32At(4); }
    std::string shortName() const { return textAt(8, 20); }
    std::string fullName() const { return textAt(29, 128); }
    std::string email() const { return textAt(158, 128); }
    std::string address() const { return textAt(287, 359); }
    std::int32_t accountRole() const { return i32At(647); }
    std::string password() const { return textAt(663, 50); }
    std::int16_t joinRoom() const { return i16At(956); }
    /// Library rights beside the account role: 1000 or more may manage the room's libraries.
    std::int32_t libraryRole() const { return i32At(987); }
    std::int32_t roomRole() const { return i32At(991); }
    double loginTime() const { return f64At(1024); }
    std::int32_t timeZoneBias() const { return i32At(1032); }
    std::string serverText() const { return textAt(1036, 31); }
    std::string userName() const { return textAt(1068, 50); }
    /// Moderator rights: account role or room role of 1000 or more.
    bool isModerator() const { return accountRole() >= 1000 || roomRole() >= 1000; }
    /// Library rights: the account role or the library role of 1000 or more (a room role alone gives none).
    bool hasLibraryRights() const { return accountRole() >= 1000 || libraryRole() >= 1000; }

    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setRoom(std::int32_t v) { setI32At(4, v); }
    void setShortName(std::string_view v) { setTextAt(8, 20, v); }
    void setFullName(std::string_view v) { setTextAt(29, 128, v); }
    void setEmail(std::string_view v) { setTextAt(158, 128, v); }
    void setAddress(std::string_view v) { setTextAt(287, 359, v); }
    void setAccountRole(std::int32_t v) { setI32At(647, v); }
    void setPassword(std::string_view v) { setTextAt(663, 50, v); }
    void setJoinRoom(std::int16_t v) { setI16At(956, v); }
    void setLibraryRole(std::int32_t v) { setI32At(987, v); }
    void setRoomRole(std::int32_t v) { setI32At(991, v); }
    void setLoginTime(double v) { setF64At(1024, v); }
    void setTimeZoneBias(std::int32_t v) { setI32At(1032, v); }
    void setServerText(std::string_view v) { setTextAt(1036, 31, v); }
    void setUserName(std::string_view v) { setTextAt(1068, 50, v); }
};

/// Reply to code 92, followed by the file it names when fileSize > 0.
struct StartupInfo : FixedRecord<519> {
    bool hasFile() const { return u8At(0) != 0; }
    std::string fileName() const { return textAt(1, 255); }
    bool showWelcome() const { return u8At(257) != 0; }
    std::string welcomeAddress() const { return textAt(258, 255); }
    std::uint32_t fileSize() const { return u32At(514); }

    void setFile(std::string_view name, std::uint32_t size) {
        setU8At(0, size > 0);
        setTextAt(1, 255, name);
        setU32At(514, size);
    }
    void setWelcome(bool show, std::string_view address) {
        setU8At(257, show);
        setTextAt(258, 255, address);
    }
};

/// One row of the reply to code 74.
struct RoomListEntry : FixedRecord<404> {
    enum Access : std::int32_t { Disabled = 0, Open = 1, Unavailable = 2, Expired = 3 };

    std::int32_t room() const { return i32At(0); }
    std::string name() const { return textAt(58, 329); }
    bool isPrivate() const { return i32At(388) != 0; }
    std::int32_t access() const { return i32At(392); }

    void setRoom(std::int32_t v) { setI32At(0, v); }
    void setName(std::string_view v) { setTextAt(58, 329, v); }
    void setPrivate(bool v) { setI32At(388, v ? 1 : 0); }
    void setAccess(std::int32_t v) { setI32At(392, v); }
};

/// The room record of the room-entry reply and of code 1.
struct RoomRecord : FixedRecord<1430> {
    std::int32_t room() const { return i32At(0); }
    std::string name() const { return textAt(4, 255); }
    std::int32_t timeOffsetMinutes() const { return i32At(747); }
    bool recordingAllowed() const { return u8At(1097) != 0; }
    std::uint8_t permissionFlag1099() const { return u8At(1099); }
    bool showWelcome() const { return u8At(1101) != 0; }
    std::string welcomeAddress() const { return textAt(1102, 250); }
    std::uint8_t permissionFlag1354() const { return u8At(1354); }
    std::int32_t codecIndex() const { return i32At(1355); }
    std::int32_t talkerLimit() const { return i32At(1363); }
    std::int32_t playbackBufferCount() const { return i32At(1367); }
    std::int32_t captureDivisor() const { return i32At(1371); }

    void setRoom(std::int32_t v) { setI32At(0, v); }
    void setName(std::string_view v) { setTextAt(4, 255, v); }
    void setTimeOffsetMinutes(std::int32_t v) { setI32At(747, v); }
    void setRecordingAllowed(bool v) { setU8At(1097, v); }
    void setPermissionFlag1099(std::uint8_t v) { setU8At(1099, v); }
    void setWelcome(bool show, std::string_view address) {
        setU8At(1101, show);
        setTextAt(1102, 250, address);
    }
    void setPermissionFlag1354(std::uint8_t v) { setU8At(1354, v); }
    void setCodecIndex(std::int32_t v) { setI32At(1355, v); }
    void setTalkerLimit(std::int32_t v) { setI32At(1363, v); }
    void setPlaybackBufferCount(std::int32_t v) { setI32At(1367, v); }
    void setCaptureDivisor(std::int32_t v) { setI32At(1371, v); }
};

/// Reply to code 152, kept whole; only the picture base address is read.
struct ServiceRecord : FixedRecord<604> {
    /// A length byte and at most 148 characters at byte 455.
    std::string pictureBaseAddress() const { return textAt(455, 148); }
    void setPictureBaseAddress(std::string_view v) { setTextAt(455, 148, v); }
};

/// The room-entry reply (code 75) begins with this many bytes before the room record.
inline constexpr std::size_t kRoomEntryPrefixSize = 54;
/// Channel markers sent big-endian after a successful version check.
enum ChannelMarker : std::uint32_t { MainChannel = 250, VoiceChannel = 251, VideoChannel = 252, TransferChannel = 253 };

} // namespace wire
