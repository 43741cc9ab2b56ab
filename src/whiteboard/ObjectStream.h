#pragma once
// ObjectStream: the serialised form of one paint object, the only way objects travel (board messages and
// therefore recordings). Little-endian, field by field; see ObjectStream.cpp for the layout.

#include "whiteboard/PaintObject.h"

#include <optional>

namespace whiteboard {

struct ObjectStream {
    /// Writes the object. The picture goes along only with includeImage and a picture present, in the resolved
    /// format (streamImageFormat); a picture that cannot be encoded is left out.
    static void write(wire::ByteWriter& w, const TPaintObjectData& object, bool includeImage, int imageFormat);
    /// Reads a stream over `into`, which keeps its points when the stream's kind has none and its picture when
    /// the stream carries none. Throws wire::WireError on a short stream, an out-of-range kind or count, or a
    /// picture that does not decode; `into` may then be half-written, so read into a copy.
    static void read(wire::ByteReader& r, TPaintObjectData& into);
    /// The text of a text object's stream, read without the rest of the stream; nullopt for other kinds.
    /// Throws wire::WireError on a stream too short for it.
    static std::optional<QString> textOf(std::span<const std::uint8_t> stream);
};

} // namespace whiteboard
