#pragma once
// The frames of the voice connection as this client writes and reads them: the join bytes, the voice packet
// and the keep-alive going out, and one frame at a time coming in, with every length bounded.
//
// Threads: the writing helpers on the main thread, readVoiceFrame on the voice thread; none keeps state.

#include "wire/MessageHeader.h"
#include "wire/VoiceRecords.h"

#include <functional>
#include <string_view>

namespace audio {

/// A forwarded packet longer than this is not voice (a second of the widest format, 32 kHz PCM, is 64 000
/// bytes); it is skipped whole and the connection goes on.
inline constexpr std::int32_t kMaxVoicePacketBytes = 256 * 1024;

/// The join record (user id, the 8-bit password the user logged in with, an empty second text) followed by
/// the room as two raw bytes: what the voice connection sends right after its channel marker.
wire::Bytes voiceJoinBytes(std::int32_t userId, std::string_view password, std::uint16_t room);

/// The header every outgoing voice packet carries: code 9, own id and room, status 0, and sentAt as eight zero
/// bytes: listeners never read it, so no clock is asked per packet.
wire::MessageHeader voicePacketHeader(std::int32_t userId, std::int16_t room);

/// Refills packet (kept by the caller so its storage is reused) with header, its length set to the audio's
/// size, followed by the audio.
void buildVoicePacket(wire::MessageHeader& header, std::span<const std::uint8_t> audio, wire::Bytes& packet);

/// The keep-alive: a bare code-100 header stamped with the current time.
wire::Bytes voiceKeepAliveBytes(std::int32_t userId, std::int16_t room);

/// Reads exactly n bytes into buffer, or throws.
using ReadExact = std::function<void(void* buffer, std::size_t n)>;

/// Reads one frame. A forwarded voice packet (code 27, status 0, 0 < length <= kMaxVoicePacketBytes) fills
/// payload and gives true; any other frame's payload is read and thrown away, so the next read starts at the
/// next header, and gives false. A length above wire::kMaxFrameLength throws wire::WireError: the stream can
/// no longer be cut into frames. Errors of read pass through.
bool readVoiceFrame(const ReadExact& read, wire::MessageHeader& header, wire::Bytes& payload);

} // namespace audio
