#pragma once
// What a load run counts: sign-ins, chat lines and board strokes sent and delivered, and the chat lines'
// delivery latencies. One event loop runs every client, so the counters need no locks.

#include <chrono>
#include <cstdint>
#include <vector>

namespace load {

using TClock = std::chrono::steady_clock;

struct TLoadStats {
    int signedIn = 0;
    int inRoom = 0;
    /// Clients the server refused or closed before they were in their room.
    int failed = 0;
    TClock::time_point lastJoin{};
    std::int64_t linesSent = 0;
    /// Deliveries owed: each line to every member of its room that was in the room when it was sent.
    std::int64_t deliveriesExpected = 0;
    std::int64_t deliveries = 0;
    /// Delivery latency of each line at each receiver, in microseconds.
    std::vector<std::uint32_t> latencyUs;
    std::int64_t strokesSent = 0;
    /// Each stroke to every other member of its room that was in the room when it was drawn.
    std::int64_t strokeDeliveriesExpected = 0;
    std::int64_t strokeDeliveries = 0;
};

/// Value at the fraction q (0..1) of sorted samples; 0 when there are none.
double percentile(std::vector<std::uint32_t>& samples, double q);

} // namespace load
