#pragma once
// Bytes received on a connection and not yet consumed, cut into the raw records of the handshake and then
// into frames. Pure: no sockets, so every cut can be tested and fuzzed on plain bytes.

#include "wire/MessageHeader.h"

#include <optional>
#include <span>

namespace roomd {

/// One complete frame; the payload view is valid until the buffer is next changed.
struct TFrame {
    wire::MessageHeader header;
    std::span<const std::uint8_t> payload;
};

class TReceiveBuffer {
public:
    enum class TCut { NeedMore, Frame, Broken };

    explicit TReceiveBuffer(std::int32_t maxFrameLength = wire::kMaxFrameLength) : m_maxFrameLength(maxFrameLength) {}

    /// A writable area of n bytes at the end; commit() then keeps the bytes actually received. Only prepare()
    /// moves stored bytes, so views from take() and nextFrame() stay valid until the next prepare().
    std::span<std::uint8_t> prepare(std::size_t n);
    void commit(std::size_t n);
    void append(std::span<const std::uint8_t> bytes);

    /// Consumes exactly n bytes when that many have arrived; the view is valid until the next change.
    std::optional<std::span<const std::uint8_t>> take(std::size_t n);
    /// Cuts the next frame. Broken when the header announces a negative length or one above the bound: the
    /// stream can no longer be cut, and the connection must be closed.
    TCut nextFrame(TFrame& frame);

    std::size_t size() const { return m_end - m_begin; }
    /// Channels whose frames are small (voice) lower the bound so a broken peer cannot make them buffer much.
    void setMaxFrameLength(std::int32_t n) { m_maxFrameLength = n; }

private:
    std::int32_t m_maxFrameLength;
    wire::Bytes m_bytes;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

} // namespace roomd
