#pragma once
// The carrier of chat lines and session notes: 18 fixed bytes, the text and one padding byte.

#include "wire/Bytes.h"

#include <string>
#include <vector>

namespace wire {

struct TextRecord {
    static constexpr std::size_t kFixedSize = 18;
    /// textBytes is 16 bits: at most 32 766 code units and the terminator. Longer texts are cut.
    static constexpr std::size_t kMaxUnits = 32766;
    /// The longest record the 16-bit byte count can describe: what a reader may ever need to accept.
    static constexpr std::size_t kMaxWireSize = kFixedSize + 0xFFFF + 1;

    enum Kind : std::uint16_t { Public = 0, Private = 1, Note = 5 };

    std::int32_t fromId = 0;
    std::int32_t toId = 0;
    std::int16_t room = 0;
    std::uint16_t kind = 0;
    std::uint16_t textBytes = 0;
    std::uint32_t reserved = 0;
    /// The n text bytes including the terminator (UTF-16LE, or 8-bit for the legacy codes); empty when n = 0.
    Bytes text;

    static TextRecord read(ByteReader& r);
    void write(ByteWriter& w) const;
    /// Size on the wire: 18, plus n + 1 when there is text.
    std::size_t wireSize() const { return kFixedSize + (textBytes ? textBytes + 1u : 0u); }

    /// The UTF-16 text without its terminator (reads up to the first zero unit).
    std::u16string utf16() const;
    /// The 8-bit text of the legacy codes, without its terminator.
    std::string ansi() const;
};

/// Joins the lines with CR LF after each (the last too), cuts to kMaxUnits code units and adds the terminator.
TextRecord makeTextRecord(std::int32_t fromId, std::int32_t toId, std::int16_t room,
                          const std::vector<std::u16string>& lines, std::uint16_t kind);

} // namespace wire
