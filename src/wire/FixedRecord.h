#pragma once
// Base of the fixed-size wire records. A record keeps all its bytes, so fields the program does not interpret
// travel unchanged; named accessors read and write the fields it does interpret at their offsets.

#include "wire/Bytes.h"
#include "wire/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

namespace wire {

template <std::size_t N>
class FixedRecord {
public:
    static constexpr std::size_t kSize = N;

    /// Reads exactly N bytes (WireError when fewer remain).
    void read(ByteReader& r) { r.read(m_raw.data(), N); }
    void write(ByteWriter& w) const { w.bytes(m_raw.data(), N); }

    const std::array<std::uint8_t, N>& raw() const { return m_raw; }
    std::array<std::uint8_t, N>& raw() { return m_raw; }

protected:
    std::int32_t i32At(std::size_t off) const { return static_cast<std::int32_t>(u32At(off)); }
    std::uint32_t u32At(std::size_t off) const {
        return std::uint32_t(m_raw[off]) | (std::uint32_t(m_raw[off + 1]) << 8) |
               (std::uint32_t(m_raw[off + 2]) << 16) | (std::uint32_t(m_raw[off + 3]) << 24);
    }
    std::int16_t i16At(std::size_t off) const { return static_cast<std::int16_t>(u16At(off)); }
    std::uint16_t u16At(std::size_t off) const {
        return static_cast<std::uint16_t>(m_raw[off] | (m_raw[off + 1] << 8));
    }
    std::uint8_t u8At(std::size_t off) const { return m_raw[off]; }
    double f64At(std::size_t off) const {
        return std::bit_cast<double>(std::uint64_t(u32At(off)) | (std::uint64_t(u32At(off + 4)) << 32));
    }
    /// A FixedText whose bytes must end before `end` (the capacity is end - off - 1).
    std::string textAt(std::size_t off, std::size_t capacity) const {
        const std::size_t len = std::min<std::size_t>(m_raw[off], capacity);
        return std::string(reinterpret_cast<const char*>(m_raw.data() + off + 1), len);
    }

    void setI32At(std::size_t off, std::int32_t v) { setU32At(off, static_cast<std::uint32_t>(v)); }
    void setU32At(std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_raw[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void setI16At(std::size_t off, std::int16_t v) { setU16At(off, static_cast<std::uint16_t>(v)); }
    void setU16At(std::size_t off, std::uint16_t v) {
        m_raw[off] = static_cast<std::uint8_t>(v);
        m_raw[off + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void setU8At(std::size_t off, std::uint8_t v) { m_raw[off] = v; }
    void setF64At(std::size_t off, double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        setU32At(off, static_cast<std::uint32_t>(bits));
        setU32At(off + 4, static_cast<std::uint32_t>(bits >> 32));
    }
    /// Writes the length byte and the text cut to capacity; the rest of the field is zeroed.
    void setTextAt(std::size_t off, std::size_t capacity, std::string_view text) {
        const std::size_t len = std::min({text.size(), capacity, std::size_t(255)});
        m_raw[off] = static_cast<std::uint8_t>(len);
        std::copy_n(text.begin(), len, m_raw.begin() + off + 1);
        std::fill_n(m_raw.begin() + off + 1 + len, capacity - len, 0);
    }

private:
    std::array<std::uint8_t, N> m_raw{};
};

} // namespace wire
