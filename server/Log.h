#pragma once
// One line per event on stderr. Safe from any thread (the HTTP endpoint logs from its own threads).

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace roomd {

/// Writes a time-stamped line to stderr, at most 500 a second (a count of the others follows). Never pass a
/// password or a hash.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// A peer-supplied text made safe for one log line: control bytes become '?', cut to 64 bytes.
std::string printable(std::string_view text);

/// Lets one kind of line through at most once per interval and counts the others, so that a flood (refused
/// connections, failed accepts) cannot fill the disk with log lines. Safe from any thread.
class TLogThrottle {
public:
    explicit TLogThrottle(std::chrono::milliseconds interval = std::chrono::seconds(1)) : m_interval(interval) {}

    /// True when a line may be written now; `held` then says how many were held back since the last one.
    bool allow(std::size_t& held);

private:
    std::mutex m_lock;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last{};
    std::size_t m_held = 0;
};

} // namespace roomd
