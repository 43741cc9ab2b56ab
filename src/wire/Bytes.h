#pragma once
// Bounded little-endian reading and writing of packed wire records. Plain C++, no Qt.

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;

/// Thrown when a record or frame is shorter than its reader needs, or a field is out of bounds.
/// The dispatcher catches it and drops the frame.
class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads packed little-endian values from a byte span; every read is bounds-checked.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data, std::size_t pos = 0);

    std::uint8_t u8();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64();
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64();
    bool flag() { return u8() != 0; }
    /// Network byte order, used only by the channel marker of the handshake.
    std::uint32_t u32be();

    /// The next n bytes as a view into the underlying buffer.
    std::span<const std::uint8_t> bytes(std::size_t n);
    void read(void* dst, std::size_t n);
    void skip(std::size_t n);
    void seek(std::size_t pos);

    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    std::span<const std::uint8_t> data() const { return m_data; }

private:
    void need(std::size_t n) const;

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos;
};

/// Appends packed little-endian values to a growable buffer.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { m_out.reserve(reserve); }

    void u8(std::uint8_t v) { m_out.push_back(v); }
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v);
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f64(double v);
    void flag(bool v) { u8(v ? 1 : 0); }
    void u32be(std::uint32_t v);
    void bytes(std::span<const std::uint8_t> b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    void bytes(const void* p, std::size_t n);
    void zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }
    /// Overwrites 4 bytes at an earlier position (lengths known only after the payload).
    void patchI32(std::size_t pos, std::int32_t v);

    std::size_t size() const { return m_out.size(); }
    const Bytes& buffer() const { return m_out; }
    Bytes take() { return std::move(m_out); }

private:
    Bytes m_out;
};

} // namespace wire
