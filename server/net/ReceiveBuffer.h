#pragma once
// Bytes received on a connection and not yet consumed, cut into the raw records of the handshake and then
// into frames. Pure: no sockets, so every cut can be tested and fuzzed on plain bytes.
//
// Memory follows the data: the buffer holds only bytes not yet handled, grows as a frame arrives (never ahead
// of the bytes, so a header alone cannot make it reserve a large frame) and is given back once it is empty.

#include "wire/MessageHeader.h"

#include <functional>
#include <optional>
#include <span>

namespace roomd {

/// One complete frame; the payload view is valid until the buffer is next changed.
struct TFrame {
    wire::MessageHeader header;
    std::span<const std::uint8_t> payload;
};

/// How a channel takes the frames of one code.
struct TFrameRule {
    /// The longest payload the code can need; a longer frame breaks the stream.
    std::int32_t maxPayload = wire::kMaxFrameLength;
    /// Nothing handles the code: its payload (up to wire::kMaxFrameLength) is thrown away as it arrives, never
    /// buffered.
    bool skip = false;
    /// A longer frame is thrown away as it arrives and reported as refused, instead of breaking the stream:
    /// for codes where a client may offer more than the room takes (a large picture on a board).
    bool refuseLonger = false;
};
using TFrameRules = std::function<TFrameRule(std::uint16_t code)>;

class TReceiveBuffer {
public:
    enum class TCut { NeedMore, Frame, Refused, Broken };

    /// A writable area of n bytes at the end; commit() then keeps the bytes actually received.
    std::span<std::uint8_t> prepare(std::size_t n);
    void commit(std::size_t n);
    /// Received bytes; bytes of a skipped payload are dropped on the way in.
    void append(std::span<const std::uint8_t> bytes);

    /// Consumes exactly n bytes when that many have arrived; the view is valid until the next change.
    std::optional<std::span<const std::uint8_t>> take(std::size_t n);

    /// Cuts the next frame without consuming it (consume() does). Frames of skipped codes are passed over.
    /// Refused (the header alone, already consumed) for a frame above its code's bound under refuseLonger.
    /// Broken when the header announces a negative length or one above its code's bound otherwise: the stream
    /// can no longer be trusted, and the connection must be closed.
    TCut peekFrame(TFrame& frame, const TFrameRules& rules);
    /// Drops the frame peekFrame() returned.
    void consume(const TFrame& frame);
    /// peekFrame() and consume() with one bound for every code.
    TCut nextFrame(TFrame& frame, std::int32_t maxPayload = wire::kMaxFrameLength);

    std::size_t size() const { return m_end - m_begin; }
    /// True while part of a frame has arrived and the rest has not (a skipped payload included).
    bool midFrame() const { return size() > 0 || m_skipBytes > 0; }
    /// Bytes held for this connection, used or not.
    std::size_t capacity() const { return m_bytes.capacity(); }

private:
    void compact();

    wire::Bytes m_bytes;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    /// Payload bytes of a skipped frame still to come.
    std::size_t m_skipBytes = 0;
};

} // namespace roomd
