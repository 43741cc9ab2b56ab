#include "server/net/ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

namespace roomd {

namespace {
constexpr std::size_t kKeepBytes = 1024 * 1024;
}

std::span<std::uint8_t> TReceiveBuffer::prepare(std::size_t n) {
    if (m_begin == m_end) {
        m_begin = m_end = 0;
        // Give back the memory of an exceptionally large frame once it has been handled.
        if (m_bytes.size() > kKeepBytes)
            wire::Bytes().swap(m_bytes);
    }
    // Move unconsumed bytes to the front before growing, so a long-lived connection reuses one allocation.
    if (m_begin > 0 && m_bytes.size() - m_end < n) {
        std::memmove(m_bytes.data(), m_bytes.data() + m_begin, size());
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_bytes.size() - m_end < n)
        m_bytes.resize(m_end + n);
    return std::span(m_bytes).subspan(m_end, n);
}

void TReceiveBuffer::commit(std::size_t n) {
    m_end = std::min(m_end + n, m_bytes.size());
}

void TReceiveBuffer::append(std::span<const std::uint8_t> bytes) {
    auto area = prepare(bytes.size());
    std::copy(bytes.begin(), bytes.end(), area.begin());
    commit(bytes.size());
}

std::optional<std::span<const std::uint8_t>> TReceiveBuffer::take(std::size_t n) {
    if (size() < n)
        return std::nullopt;
    const auto view = std::span<const std::uint8_t>(m_bytes).subspan(m_begin, n);
    m_begin += n;
    return view;
}

TReceiveBuffer::TCut TReceiveBuffer::nextFrame(TFrame& frame) {
    if (size() < wire::MessageHeader::kSize)
        return TCut::NeedMore;
    const auto header = wire::MessageHeader::parse(std::span(m_bytes).subspan(m_begin, wire::MessageHeader::kSize));
    if (header.length < 0 || header.length > m_maxFrameLength)
        return TCut::Broken;
    const std::size_t total = wire::MessageHeader::kSize + static_cast<std::size_t>(header.length);
    const auto bytes = take(total);
    if (!bytes)
        return TCut::NeedMore;
    frame.header = header;
    frame.payload = bytes->subspan(wire::MessageHeader::kSize);
    return TCut::Frame;
}

} // namespace roomd
