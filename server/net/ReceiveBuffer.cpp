/*
 * Keeps received bytes not yet consumed in one vector, between m_begin and m_end. prepare/commit
 * and append add bytes at m_end, take and consume advance m_begin, and compact reclaims the
 * consumed front before any growth. m_skipBytes counts the payload still to come of a frame being
 * thrown away: append drops those bytes before storing them, and peekFrame waits until none
 * remain.
 */
#include "server/net/ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

namespace roomd {

namespace {
// An empty buffer above this size is given back, so an idle connection holds next to nothing.
constexpr std::size_t kKeepBytes = 4 * 1024;
} // namespace

// Called before every growth, so consumed bytes never pile up. An empty buffer resets both
// positions and frees a large allocation; otherwise the live bytes slide to the front.
void TReceiveBuffer::compact() {
    if (m_begin == m_end) {
        m_begin = m_end = 0;
        if (m_bytes.capacity() > kKeepBytes)
            wire::Bytes().swap(m_bytes);
        else
            m_bytes.clear();
        return;
    }
    // Move unconsumed bytes to the front, so a long-lived connection reuses one allocation.
    if (m_begin > 0) {
        std::memmove(m_bytes.data(), m_bytes.data() + m_begin, size());
        m_end -= m_begin;
        m_begin = 0;
        m_bytes.resize(m_end);
    }
}

std::span<std::uint8_t> TReceiveBuffer::prepare(std::size_t n) {
    compact();
    // Grows by exactly n bytes, and commit() trims to what arrived. For example, prepare(4096)
    // with 100 bytes read leaves m_end 100 past its old value.
    m_bytes.resize(m_end + n);
    return std::span(m_bytes).subspan(m_end, n);
}

void TReceiveBuffer::commit(std::size_t n) {
    // Clamped to the prepared area, so committing more than was prepared cannot move m_end past
    // the vector.
    m_end = std::min(m_end + n, m_bytes.size());
    m_bytes.resize(m_end);
}

void TReceiveBuffer::append(std::span<const std::uint8_t> bytes) {
    // Example: with 10 bytes still to skip and 25 arriving, the first 10 are dropped and 15 are
    // stored.
    const std::size_t skipped = std::min(m_skipBytes, bytes.size());
    m_skipBytes -= skipped;
    bytes = bytes.subspan(skipped);
    if (bytes.empty())
        return;
    compact();
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_end = m_bytes.size();
}

std::optional<std::span<const std::uint8_t>> TReceiveBuffer::take(std::size_t n) {
    if (size() < n)
        return std::nullopt;
    // The bytes stay in place after m_begin moves past them; only the next compact moves them,
    // which is why the view lasts until the next change.
    const auto view = std::span<const std::uint8_t>(m_bytes).subspan(m_begin, n);
    m_begin += n;
    return view;
}

TReceiveBuffer::TCut TReceiveBuffer::peekFrame(TFrame& frame, const TFrameRules& rules) {
    for (;;) {
        if (m_skipBytes > 0 || size() < wire::MessageHeader::kSize)
            return TCut::NeedMore;
        const auto header = wire::MessageHeader::parse(std::span(m_bytes).subspan(m_begin, wire::MessageHeader::kSize));
        const TFrameRule rule = rules(header.command);
        // A skipped code is checked only against wire::kMaxFrameLength, never its maxPayload. An
        // over-long frame breaks the stream unless its rule refuses it, and a negative length
        // always breaks it.
        const bool longer = !rule.skip && header.length > rule.maxPayload;
        if (header.length < 0 || header.length > wire::kMaxFrameLength || (longer && !rule.refuseLonger))
            return TCut::Broken;
        const std::size_t total = wire::MessageHeader::kSize + static_cast<std::size_t>(header.length);
        // Example: a total of 1000 bytes with 300 held drops all 300 and sets m_skipBytes to 700,
        // which append swallows later. A skipped frame loops on to the next one; a refused frame
        // reports its header with an empty payload.
        if (rule.skip || longer) {
            const std::size_t here = std::min(total, size());
            m_begin += here;
            m_skipBytes = total - here;
            if (rule.skip)
                continue;
            frame.header = header;
            frame.payload = {};
            return TCut::Refused;
        }
        // Nothing is consumed here: the payload view points into the buffer, so consume() must
        // follow before the buffer changes.
        if (size() < total)
            return TCut::NeedMore;
        frame.header = header;
        frame.payload = std::span<const std::uint8_t>(m_bytes).subspan(m_begin + wire::MessageHeader::kSize,
                                                                       static_cast<std::size_t>(header.length));
        return TCut::Frame;
    }
}

void TReceiveBuffer::consume(const TFrame& frame) {
    // Relies on frame being the one peekFrame just returned, since it advances by that frame's
    // payload size.
    m_begin += wire::MessageHeader::kSize + frame.payload.size();
}

TReceiveBuffer::TCut TReceiveBuffer::nextFrame(TFrame& frame, std::int32_t maxPayload) {
    // Every code gets the same bound with skip and refuseLonger off, so an over-long frame comes
    // back Broken, never Refused.
    const auto cut = peekFrame(frame, [maxPayload](std::uint16_t) { return TFrameRule{maxPayload}; });
    if (cut == TCut::Frame)
        consume(frame);
    return cut;
}

} // namespace roomd
