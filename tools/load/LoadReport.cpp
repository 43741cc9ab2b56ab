// The table of a load run, as plain text for the terminal and as Markdown for the record.

#include "LoadRun.h"

#include <cstdio>
#include <utility>

namespace load {

namespace {

using TRows = std::vector<std::pair<std::string, std::string>>;

// Results longer than the 160-byte buffer are cut off by snprintf, which still ends the string
// with a terminator.
std::string format(const char* fmt, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The rows shared by text() and markdown(). Memory per connection is the RSS growth from before
// the storm to idle, divided by the clients that reached their room: 50,000,000 bytes over 1000
// clients gives about 48.8 KB. The 1e-9 floors keep a zero-length chat from dividing by zero.
TRows rows(const TLoadReport& r) {
    const auto& s = r.stats;
    const double perConnectionKB =
        s.inRoom > 0 ? (static_cast<double>(r.idle.residentBytes) - static_cast<double>(r.before.residentBytes)) /
                           s.inRoom / 1024.0
                     : 0;
    // Server CPU time from idle to after chatting, which includes the drain wait after chatEnd.
    const double chatCpu = r.afterChat.cpuSeconds - r.idle.cpuSeconds;
    const auto deliveries = static_cast<double>(s.deliveries + s.strokeDeliveries);
    // The per-delivery cost counts lines and strokes together: 2 s of CPU over 1,000,000
    // deliveries gives 2 µs.
    const double perDeliveryUs = deliveries > 0 ? chatCpu * 1e6 / deliveries : 0;
    return {
        {"clients / rooms", format("%d / %d", r.clients, r.rooms)},
        {"signed in / in room / failed", format("%d / %d / %d", s.signedIn, s.inRoom, s.failed)},
        {"all in the room after", format("%.1f s", r.signInSeconds)},
        {"logins/s", format("%.0f", r.signInSeconds > 0 ? s.inRoom / r.signInSeconds : 0.0)},
        {"server RSS before / idle after the storm",
         format("%.1f MB / %.1f MB", r.before.residentBytes / 1e6, r.idle.residentBytes / 1e6)},
        {"memory per idle connection", format("%.1f KB", perConnectionKB)},
        {"lines sent (lines/s in)",
         format("%lld (%.1f/s)", static_cast<long long>(s.linesSent), s.linesSent / std::max(r.chatSeconds, 1e-9))},
        {"deliveries expected / received / lost",
         format("%lld / %lld / %lld", static_cast<long long>(s.deliveriesExpected),
                static_cast<long long>(s.deliveries), static_cast<long long>(r.lost()))},
        {"deliveries/s", format("%.0f", s.deliveries / std::max(r.chatSeconds, 1e-9))},
        {"strokes sent / expected / received / lost",
         format("%lld / %lld / %lld / %lld", static_cast<long long>(s.strokesSent),
                static_cast<long long>(s.strokeDeliveriesExpected), static_cast<long long>(s.strokeDeliveries),
                static_cast<long long>(r.strokesLost()))},
        {"latency p50 / p90 / p99 / max",
         format("%.2f / %.2f / %.2f / %.2f ms", r.latencyP50Ms, r.latencyP90Ms, r.latencyP99Ms, r.latencyMaxMs)},
        {"wake-up jitter p50 / p99 / max",
         format("%.2f / %.2f / %.2f ms", r.jitterP50Ms, r.jitterP99Ms, r.jitterMaxMs)},
        {"server CPU while chatting", format("%.0f %% of a core (%.1f µs per delivery)",
                                             100 * chatCpu / std::max(r.chatSeconds, 1e-9), perDeliveryUs)},
        {"server RSS after chatting", format("%.1f MB", r.afterChat.residentBytes / 1e6)},
    };
}

} // namespace

// Names are left-aligned in a 42-column field, so the values line up.
std::string TLoadReport::text() const {
    std::string out;
    for (const auto& [name, value] : rows(*this))
        out += format("%-42s %s\n", name.c_str(), value.c_str());
    return out;
}

// A two-column table: a header row, a separator row, then one row for each measured item.
std::string TLoadReport::markdown() const {
    std::string out = "| What | Measured |\n|---|---|\n";
    for (const auto& [name, value] : rows(*this))
        out += "| " + name + " | " + value + " |\n";
    return out;
}

} // namespace load
