#pragma once
// The raw join record that opens a voice connection (and, with the user name, a video connection), and the
// codes that travel on the voice connection. The join record has no header; the 2-byte room follows it.

#include "wire/FixedRecord.h"

namespace wire {

/// Codes of the voice connection: a talker's packet, the same packet forwarded to a listener, the keep-alive.
enum VoiceCode : std::uint16_t { VoicePacketCode = 9, ForwardedVoiceCode = 27, VoiceKeepAliveCode = 100 };

/// Sent raw right after the channel marker, followed by the room number as an unframed u16.
struct VoiceJoinRecord : FixedRecord<106> {
    /// Bytes of the room number that follow the record.
    static constexpr std::size_t kRoomBytes = 2;

    std::int32_t userId() const { return i32At(0); }
    /// The password the user logged in with, 8-bit.
    std::string password() const { return textAt(4, 50); }
    /// Empty on the voice connection; the user name on a video connection.
    std::string userName() const { return textAt(55, 50); }

    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setPassword(std::string_view v) { setTextAt(4, 50, v); }
    void setUserName(std::string_view v) { setTextAt(55, 50, v); }
};

} // namespace wire
