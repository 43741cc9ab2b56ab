#pragma once
// The rooms' voice codec indices and their byte rates: the server checks a moderator's choice against them
// and sizes each listener's voice queue by them. The client's codec table holds the same rows.

#include <cstdint>
#include <optional>

namespace roomd {

/// Average bytes per second of a codec index; nothing for an index without a codec.
std::optional<std::int32_t> voiceBytesPerSecond(std::int32_t codecIndex);

} // namespace roomd
