#pragma once
// Text fields of wire records and the three encodings they use: UTF-8 (names, room titles, board texts),
// UTF-16LE (chat lines and notes) and the 8-bit code page, taken as Windows-1252 (everything else).

#include "wire/Bytes.h"

#include <string>
#include <string_view>

namespace wire {

std::u16string utf8ToUtf16(std::string_view s); ///< invalid sequences become U+FFFD
std::string utf16ToUtf8(std::u16string_view s); ///< lone surrogates become U+FFFD
std::string cp1252ToUtf8(std::string_view s);   ///< every byte maps to a character
std::string utf8ToCp1252(std::string_view s);   ///< characters outside the code page become '?'
/// The longest start of a UTF-8 text that fits maxBytes without cutting a character in two.
std::string_view utf8Prefix(std::string_view s, std::size_t maxBytes);

/// UTF-16LE bytes of a text, without terminator.
Bytes utf16leBytes(std::u16string_view s);
/// Reads code units from little-endian bytes; an odd trailing byte is ignored.
std::u16string utf16leFromBytes(std::span<const std::uint8_t> b);

/// FixedText(N): a length byte L and N bytes of which the first L are the text.
/// A received length byte above N is taken as N; a longer text being written is cut to N bytes.
struct FixedText {
    static std::string read(ByteReader& r, std::size_t capacity);
    static void write(ByteWriter& w, std::string_view bytes, std::size_t capacity);
    static std::size_t size(std::size_t capacity) { return capacity + 1; }
};

/// CountedText: an i32 byte count C and C bytes; C <= 0 is an empty text. Counts above the bytes left in
/// the record are a short read.
struct CountedText {
    static std::string read(ByteReader& r);
    static void write(ByteWriter& w, std::string_view bytes);
};

} // namespace wire
