/*
 * Reads, writes and builds the chat and note record. read and write move the 18 fixed bytes in
 * declaration order and, when textBytes is nonzero, textBytes text bytes plus one padding byte.
 * makeTextRecord fills a record from lines, and utf16 and ansi return the text up to its
 * terminator.
 */
#include "wire/TextRecord.h"

#include "wire/Text.h"

#include <algorithm>

namespace wire {

TextRecord TextRecord::read(ByteReader& r) {
    TextRecord t;
    t.fromId = r.i32();
    t.toId = r.i32();
    t.room = r.i16();
    t.kind = r.u16();
    t.textBytes = r.u16();
    t.reserved = r.u32();
    if (t.textBytes > 0) {
        // The padding byte is read so that the reader moves past it, then dropped from text.
        auto b = r.bytes(std::size_t(t.textBytes) + 1);
        t.text.assign(b.begin(), b.end() - 1);
    }
    return t;
}

void TextRecord::write(ByteWriter& w) const {
    w.i32(fromId);
    w.i32(toId);
    w.i16(room);
    w.u16(kind);
    w.u16(textBytes);
    w.u32(reserved);
    if (textBytes > 0) {
        // The text is cut or zero-filled to exactly textBytes, so the bytes written always match
        // wireSize whatever text holds.
        w.bytes(text.data(), std::min<std::size_t>(text.size(), textBytes));
        w.zeros(textBytes - std::min<std::size_t>(text.size(), textBytes));
        w.u8(0);
    }
}

std::u16string TextRecord::utf16() const {
    auto s = utf16leFromBytes(text);
    // find returns npos when there is no zero unit, and min then keeps the whole string.
    s.resize(std::min(s.size(), s.find(u'\0')));
    return s;
}

std::string TextRecord::ansi() const {
    std::string s(text.begin(), text.end());
    s.resize(std::min(s.size(), s.find('\0')));
    return s;
}

TextRecord makeTextRecord(std::int32_t fromId, std::int32_t toId, std::int16_t room,
                          const std::vector<std::u16string>& lines, std::uint16_t kind) {
    std::u16string joined;
    for (const auto& line : lines) {
        joined += line;
        joined += u"\r\n";
    }
    if (joined.size() > TextRecord::kMaxUnits) {
        joined.resize(TextRecord::kMaxUnits);
        if (joined.back() >= 0xD800 && joined.back() <= 0xDBFF)
            joined.pop_back(); // never leave half a surrogate pair behind the cut
    }
    TextRecord t;
    t.fromId = fromId;
    t.toId = toId;
    t.room = room;
    t.kind = kind;
    t.text = utf16leBytes(joined);
    t.text.push_back(0);
    t.text.push_back(0);
    // Example: the one line "hi" becomes "hi\r\n", 8 bytes plus the 2-byte terminator, so
    // textBytes is 10 and wireSize is 29. The cut at kMaxUnits keeps textBytes at or below 65 534.
    t.textBytes = static_cast<std::uint16_t>(t.text.size());
    return t;
}

} // namespace wire
