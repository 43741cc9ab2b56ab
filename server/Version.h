/*
 * Constants for the product version string and its release date.
 */
#pragma once

namespace roomd {

inline constexpr const char* kProductVersion = "7.3";
inline constexpr const char* kReleaseDate = "Jun-01-2011";

} // namespace roomd
