#pragma once
// Just enough of the paint-object stream to keep a picture: a change of an object travels without its picture
// and the receiver keeps the one it has, so the stored stream must keep it too or late joiners would get the
// object without it. Everything else in the stream stays opaque to the server.

#include "wire/Bytes.h"

#include <optional>
#include <span>

namespace roomd {

/// Offset of the has-picture flag in an object stream, or nothing when the stream is too short or malformed.
std::optional<std::size_t> pictureFlagOffset(std::span<const std::uint8_t> stream);

/// The changed stream with the stored stream's picture carried over, when the change has no picture and the
/// stored object has one; otherwise the changed stream unchanged.
wire::Bytes keepPicture(std::span<const std::uint8_t> changed, std::span<const std::uint8_t> stored);

} // namespace roomd
