#pragma once
// One line per event on stderr. Safe from any thread (the HTTP endpoint logs from its own threads).

#include <string>
#include <string_view>

namespace roomd {

/// Writes a time-stamped line to stderr. Never pass a password or a hash.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A peer-supplied text made safe for one log line: control bytes become '?', cut to 64 bytes.
std::string printable(std::string_view text);

} // namespace roomd
