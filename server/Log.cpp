#include "server/Log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace roomd {

namespace {

std::mutex g_logLock;
// However many events a flood of connections makes, the log grows by at most this many lines a second; the
// others are counted and the count is written once the second is over.
constexpr int kLinesPerSecond = 500;
std::chrono::steady_clock::time_point g_windowStart;
int g_linesInWindow = 0;
std::size_t g_dropped = 0;

// Under g_logLock: whether this line fits the current second.
bool withinBudget(const char* stamp, int ms) {
    const auto now = std::chrono::steady_clock::now();
    if (now - g_windowStart >= std::chrono::seconds(1)) {
        if (g_dropped > 0)
            std::fprintf(stderr, "%s.%03d %zu log lines dropped\n", stamp, ms, g_dropped);
        g_windowStart = now;
        g_linesInWindow = 0;
        g_dropped = 0;
    }
    if (g_linesInWindow == kLinesPerSecond) {
        ++g_dropped;
        return false;
    }
    ++g_linesInWindow;
    return true;
}

} // namespace

void logLine(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

    const std::lock_guard lock(g_logLock);
    if (withinBudget(stamp, static_cast<int>(ms)))
        std::fprintf(stderr, "%s.%03d %s\n", stamp, static_cast<int>(ms), text);
}

std::string printable(std::string_view text) {
    constexpr std::size_t kMax = 64;
    std::string out;
    for (char c : text.substr(0, kMax))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (text.size() > kMax)
        out += "...";
    return out;
}

bool TLogThrottle::allow(std::size_t& held) {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_lock);
    if (m_last != std::chrono::steady_clock::time_point{} && now - m_last < m_interval) {
        ++m_held;
        return false;
    }
    m_last = now;
    held = m_held;
    m_held = 0;
    return true;
}

} // namespace roomd
