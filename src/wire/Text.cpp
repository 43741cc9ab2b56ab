/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and reads and writes the two text field
 * layouts. Each converter decodes one code point at a time with nextUtf8 or nextUtf16, which turn
 * malformed input into U+FFFD, then encodes it with appendUtf8 or by splitting into surrogates.
 * FixedText and CountedText move bytes only and leave the encoding to their callers.
 */
#include "wire/Text.h"

#include <algorithm>
#include <array>

namespace wire {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 0x80..0x9F; the five undefined positions map to the C1 controls of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks one to four bytes by the range of c and assumes c is a valid scalar value, which both
// decoders guarantee. Example: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at s[i], advancing i; malformed input yields U+FFFD and consumes one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx give lengths 1 to 4; a stray
    // continuation byte, or 0xF8 and above, gives 0.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return kReplacement;
    }
    // 0x7F >> len keeps the payload bits of the lead byte: 5 bits for len 2, 4 for len 3, 3 for
    // len 4.
    char32_t c = len == 1 ? b0 : b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogates consume the whole sequence, unlike the
    // errors above, which skip only the lead byte. For example, C0 80 decodes to 0, which is below
    // kMin[2] = 0x80, and becomes a single U+FFFD.
    i += len;
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    return c;
}

char32_t nextUtf16(std::u16string_view s, std::size_t& i) {
    const char16_t u = s[i++];
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    // Only a high surrogate directly followed by a low one combines: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. Any unpaired unit becomes U+FFFD, and only that one unit is
    // consumed.
    if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return kReplacement;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // Each input byte yields at most one code unit (four bytes yield two), so s.size() is enough
    // to reserve.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = nextUtf8(s, i);
        // 0x1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D and low ten bits 0x200 give D83D
        // and DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        appendUtf8(out, nextUtf16(s, i));
    return out;
}

std::string cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F go through the table; every other byte maps to the code point of the
        // same value.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = nextUtf8(s, i);
        // ASCII and 0xA0..0xFF are the same byte in both encodings; U+0080..U+009F are looked up
        // instead, so they survive only where the table holds them.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        const auto* hit = std::find(kCp1252High.begin(), kCp1252High.end(), static_cast<char16_t>(c));
        // The c <= 0xFFFF test stops the char16_t cast from matching a supplementary character by
        // its low 16 bits; a U+FFFD from bad input also becomes '?'.
        out += (c <= 0xFFFF && hit != kCp1252High.end()) ? static_cast<char>(0x80 + (hit - kCp1252High.begin())) : '?';
    }
    return out;
}

Bytes utf16leBytes(std::u16string_view s) {
    Bytes out;
    out.reserve(s.size() * 2);
    for (char16_t u : s) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

std::u16string utf16leFromBytes(std::span<const std::uint8_t> b) {
    std::u16string out;
    out.reserve(b.size() / 2);
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        out += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    return out;
}

std::string_view utf8Prefix(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes)
        return s;
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the lead byte of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

std::string FixedText::read(ByteReader& r, std::size_t capacity) {
    // The whole field of capacity bytes is consumed whatever L says, so the next field is read
    // from its right offset.
    const std::size_t len = std::min<std::size_t>(r.u8(), capacity);
    auto field = r.bytes(capacity);
    return std::string(reinterpret_cast<const char*>(field.data()), len);
}

void FixedText::write(ByteWriter& w, std::string_view bytes, std::size_t capacity) {
    // The limit of 255 comes from the one-byte length. For example, capacity 20 with "abc" writes
    // 3, the three bytes and 17 zeros: 21 bytes, which is FixedText::size(20).
    const std::size_t len = std::min(bytes.size(), std::min<std::size_t>(capacity, 255));
    w.u8(static_cast<std::uint8_t>(len));
    w.bytes(bytes.data(), len);
    w.zeros(capacity - len);
}

std::string CountedText::read(ByteReader& r) {
    const std::int32_t count = r.i32();
    // A zero or negative count reads no further bytes.
    if (count <= 0)
        return {};
    auto b = r.bytes(static_cast<std::size_t>(count));
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

void CountedText::write(ByteWriter& w, std::string_view bytes) {
    w.i32(static_cast<std::int32_t>(bytes.size()));
    w.bytes(bytes.data(), bytes.size());
}

} // namespace wire
