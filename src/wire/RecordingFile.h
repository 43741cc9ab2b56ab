#pragma once
// The recorded-session file (".al7"): a 740-byte header, then the messages of a room one after the other exactly
// as a participant without moderator rights received them: the 22-byte header (sentAt being the recorder's clock
// at the moment of relay) followed by `length` bytes of payload. The room server's recorder writes it; the client
// plays it. A player needs only EndOffset and RecordCount; the other header fields describe the recording for
// listings. Shared by both programs; the offsets are the file format and must stay.

#include "wire/FixedRecord.h"
#include "wire/LoginRecords.h"
#include "wire/MessageHeader.h"

#include <optional>

namespace wire {

/// The header block at the start of every recording; records begin right after it.
inline constexpr std::size_t kRecordingHeaderSize = 740;
/// What must be available before a player starts: the header and the start of the room-entry record.
inline constexpr std::int64_t kMinPlayableBytes = 2224;
/// The signature our recorder writes at offset 0.
inline constexpr const char* kRecordingSignature = "Aulora Live 7 Recorded Session";
inline constexpr std::int32_t kRecordingFormatVersion = 1;

/// Code 96 carries the login record's layout: an i32 0, the recorder password and the recorder's name.
using RecorderStartRecord = LoginRecord;

struct RecordingHeader : FixedRecord<kRecordingHeaderSize> {
    static constexpr std::size_t kEndOffsetAt = 225;
    static constexpr std::size_t kRecordCountAt = 480;

    /// Byte position at which the records end; a player stops when it gets there.
    std::int32_t endOffset() const { return i32At(kEndOffsetAt); }
    /// Number of records: the range of a player's progress and seeking.
    std::uint32_t recordCount() const { return u32At(kRecordCountAt); }

    // Written by our recorder, read by listings; other writers may leave them zero.
    std::string signature() const { return textAt(0, 31); }
    std::int32_t formatVersion() const { return i32At(32); }
    std::int32_t room() const { return i32At(36); }
    /// Seconds since 1970 (UTC) when the recording started and ended; the end is 0 while it runs.
    double startedUtc() const { return f64At(40); }
    double endedUtc() const { return f64At(48); }
    /// UTF-8.
    std::string roomName() const { return textAt(56, 100); }
    std::string recorderName() const { return textAt(157, 50); }
    bool finished() const { return endedUtc() > 0; }

    void setEndOffset(std::int32_t v) { setI32At(kEndOffsetAt, v); }
    void setRecordCount(std::uint32_t v) { setU32At(kRecordCountAt, v); }
    /// Signature and format version.
    void markAsOurs() {
        setTextAt(0, 31, kRecordingSignature);
        setI32At(32, kRecordingFormatVersion);
    }
    void setRoom(std::int32_t v) { setI32At(36, v); }
    void setStartedUtc(double v) { setF64At(40, v); }
    void setEndedUtc(double v) { setF64At(48, v); }
    void setRoomName(std::string_view v) { setTextAt(56, 100, v); }
    void setRecorderName(std::string_view v) { setTextAt(157, 50, v); }
};

/// How a record header found in a recording can be used.
enum class RecordCheck {
    Usable,  ///< command and length make sense: the payload follows
    NotYet,  ///< command 0: bytes the recorder has not written yet
    Damaged, ///< a length no message has: the records cannot be followed past this point
};

/// Judges a record header before its payload is read: a length below 0 or above kMaxFrameLength is damage.
RecordCheck checkRecord(const MessageHeader& header);

/// Offset of sentAt inside a record's 22-byte header (the recorder rewrites it).
inline constexpr std::size_t kSentAtOffset = 8;

/// The header bytes of a relayed frame with sentAt replaced: what the recorder writes in front of its payload.
std::array<std::uint8_t, MessageHeader::kSize> restampedHeader(std::span<const std::uint8_t> frame, double sentAt);

/// Reads the header from the first kRecordingHeaderSize bytes; nullopt when fewer are given.
std::optional<RecordingHeader> readRecordingHeader(std::span<const std::uint8_t> bytes);

} // namespace wire
