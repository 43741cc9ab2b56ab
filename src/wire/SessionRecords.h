#pragma once
// Records of the participant list and its events: the participant record (codes 2, 12 and 153), the
// participant status record (code 115 and the tail of 153) and the request record (code 15). Like every
// FixedRecord they keep all their bytes, so fields this client does not interpret reach the server unchanged.

#include "wire/FixedRecord.h"

namespace wire {

/// Role values of 1000 or more carry moderator rights; these are the two values this client sends.
inline constexpr std::int32_t kModeratorRole = 1000;
inline constexpr std::int32_t kParticipantRole = 0;
/// Time-zone biases beyond twelve hours are nonsense from the sender and are taken as UTC.
inline constexpr std::int32_t kMaxTimeZoneBiasMinutes = 720;

/// One participant of the room as the server describes it.
struct ParticipantRecord : FixedRecord<761> {
    std::int32_t userId() const { return i32At(0); }
    std::string shortName() const { return textAt(4, 20); }
    /// UTF-8; every other text of the record is in the 8-bit code page.
    std::string displayName() const { return textAt(25, 128); }
    std::string email() const { return textAt(154, 128); }
    std::string location() const { return textAt(283, 54); }
    std::int32_t roleValue() const { return i32At(338); }
    std::string gender() const { return textAt(342, 11); }
    std::string profession() const { return textAt(354, 100); }
    std::string secondLocation() const { return textAt(455, 128); }
    std::string languages() const { return textAt(584, 112); }
    /// OLE date, relative to the server's clock.
    double loginTime() const { return f64At(697); }
    /// Minutes, UTC = local + bias, as received.
    std::int32_t timeZoneBias() const { return i32At(705); }
    /// 0 online, 1 away, 2 in audio test.
    std::uint8_t awayState() const { return u8At(709); }

    bool isModerator() const { return roleValue() >= kModeratorRole; }
    /// The bias with out-of-range values taken as 0.
    std::int32_t clampedTimeZoneBias() const {
        const std::int32_t bias = timeZoneBias();
        return bias < -kMaxTimeZoneBiasMinutes || bias > kMaxTimeZoneBiasMinutes ? 0 : bias;
    }

    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setShortName(std::string_view v) { setTextAt(4, 20, v); }
    void setDisplayName(std::string_view v) { setTextAt(25, 128, v); }
    void setEmail(std::string_view v) { setTextAt(154, 128, v); }
    void setLocation(std::string_view v) { setTextAt(283, 54, v); }
    void setRoleValue(std::int32_t v) { setI32At(338, v); }
    void setGender(std::string_view v) { setTextAt(342, 11, v); }
    void setProfession(std::string_view v) { setTextAt(354, 100, v); }
    void setSecondLocation(std::string_view v) { setTextAt(455, 128, v); }
    void setLanguages(std::string_view v) { setTextAt(584, 112, v); }
    void setLoginTime(double v) { setF64At(697, v); }
    void setTimeZoneBias(std::int32_t v) { setI32At(705, v); }
    void setAwayState(std::uint8_t v) { setU8At(709, v); }
};

/// The live state of one participant, sent in lists (code 115) and after a join (code 153).
struct ParticipantStatusRecord : FixedRecord<15> {
    std::int32_t userId() const { return i32At(0); }
    /// 0 none, 1 requesting, 2 allowed to speak, 3 forbidden, 4 speaking.
    std::uint8_t microphoneState() const { return u8At(5); }
    /// 0 none, 1 requesting, 2 allowed, 3 forbidden, 4 broadcasting.
    std::uint8_t webcamState() const { return u8At(6); }
    bool mayWriteOnBoards() const { return u8At(7) != 0; }
    /// Motion bits (1 hand, 2 smile, 4 applause, 8 yes, 16 no); above 1000: a numbered raised hand.
    std::int32_t motion() const { return i32At(9); }

    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setMicrophoneState(std::uint8_t v) { setU8At(5, v); }
    void setWebcamState(std::uint8_t v) { setU8At(6, v); }
    void setMayWriteOnBoards(bool v) { setU8At(7, v ? 1 : 0); }
    void setMotion(std::int32_t v) { setI32At(9, v); }
};

/// A participant asking for a microphone or a webcam (code 15).
struct RequestRecord : FixedRecord<221> {
    enum Kind : std::uint8_t { MicrophoneRequest = 8, WebcamRequest = 9 };

    /// The sender's request counter; it wraps at 65536.
    std::uint16_t requestNumber() const { return u16At(0); }
    std::int32_t senderId() const { return i32At(2); }
    std::int32_t value() const { return i32At(6); }
    /// OLE date in the sender's local time.
    double requestTime() const { return f64At(10); }
    std::uint8_t kind() const { return u8At(18); }
    /// 8-bit code page.
    std::string text() const { return textAt(19, 200); }

    void setRequestNumber(std::uint16_t v) { setU16At(0, v); }
    void setSenderId(std::int32_t v) { setI32At(2, v); }
    void setValue(std::int32_t v) { setI32At(6, v); }
    void setRequestTime(double v) { setF64At(10, v); }
    void setKind(std::uint8_t v) { setU8At(18, v); }
    void setText(std::string_view v) { setTextAt(19, 200, v); }
};

} // namespace wire
