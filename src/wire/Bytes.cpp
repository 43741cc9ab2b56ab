/*
 * Implements the bounded little-endian reader and the appending writer. Every reader method checks
 * need() before it advances m_pos, so a failed read throws WireError and leaves the position
 * unchanged. Wider values are built from narrower reads: u64 is two u32 reads with the low word
 * first, and f64 reinterprets those 64 bits. The writer mirrors each layout, and patchI32 rewrites
 * a slot that was already written.
 */
#include "wire/Bytes.h"

#include <bit>

namespace wire {

ByteReader::ByteReader(std::span<const std::uint8_t> data, std::size_t pos) : m_data(data), m_pos(pos) {
    if (pos > data.size())
        throw WireError("read position past the end of the buffer");
}

void ByteReader::need(std::size_t n) const {
    // The check compares n with the bytes left instead of computing m_pos + n, so a huge n cannot
    // wrap around. The constructor and seek keep m_pos within the size, so the subtraction cannot
    // underflow.
    if (n > m_data.size() - m_pos)
        throw WireError("short read: need " + std::to_string(n) + " bytes, " + std::to_string(remaining()) + " left");
}

std::uint8_t ByteReader::u8() {
    need(1);
    return m_data[m_pos++];
}

std::uint16_t ByteReader::u16() {
    need(2);
    const auto* p = m_data.data() + m_pos;
    m_pos += 2;
    // Byte 0 is least significant: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32() {
    need(4);
    const auto* p = m_data.data() + m_pos;
    m_pos += 4;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t ByteReader::u64() {
    const std::uint64_t lo = u32();
    const std::uint64_t hi = u32();
    // The first four bytes are the low word.
    return lo | (hi << 32);
}

double ByteReader::f64() {
    return std::bit_cast<double>(u64());
}

std::uint32_t ByteReader::u32be() {
    need(4);
    const auto* p = m_data.data() + m_pos;
    m_pos += 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t n) {
    need(n);
    auto s = m_data.subspan(m_pos, n);
    m_pos += n;
    return s;
}

void ByteReader::read(void* dst, std::size_t n) {
    auto s = bytes(n);
    // A zero-length read still runs the bounds check but copies nothing.
    if (n)
        std::memcpy(dst, s.data(), n);
}

void ByteReader::skip(std::size_t n) {
    need(n);
    m_pos += n;
}

void ByteReader::seek(std::size_t pos) {
    if (pos > m_data.size())
        throw WireError("seek past the end of the buffer");
    // Seeking to exactly the size is allowed and leaves the reader at its end.
    m_pos = pos;
}

void ByteWriter::u16(std::uint16_t v) {
    m_out.push_back(static_cast<std::uint8_t>(v));
    m_out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::f64(double v) {
    u64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::u32be(std::uint32_t v) {
    // Most significant byte first: 0x01020304 is written as 01 02 03 04.
    for (int i = 3; i >= 0; --i)
        m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    m_out.insert(m_out.end(), b, b + n);
}

void ByteWriter::patchI32(std::size_t pos, std::int32_t v) {
    // Only bytes already written can be patched; a pos with pos + 4 equal to the size is the last
    // valid slot.
    if (pos + 4 > m_out.size())
        throw WireError("patch past the end of the buffer");
    for (int i = 0; i < 4; ++i)
        m_out[pos + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

} // namespace wire
