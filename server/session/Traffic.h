#pragma once
// How fast one member may send: a token bucket per class of message codes, counting both messages and bytes.
// Pure arithmetic on the times given, so every refill and wait can be tested without a clock. Used on the io
// thread only.
//
// A sender above its rate is not cut off: the server stops reading its connection until the tokens are back
// (its own TCP window then slows it down), except for superseding states, which are coalesced instead.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace roomd {

/// Classes of message codes, each with its own bucket per sender.
enum class TTraffic : std::uint8_t {
    Control,     ///< small requests and commands (microphones, requests, moderation, the heartbeat)
    Query,       ///< requests answered with room state (lists, board states, the chat history)
    Chat,        ///< chat lines and notes
    Board,       ///< board changes
    Superseding, ///< states where only the newest matters (typing, pointer, motion, away): coalesced
    Screen,      ///< screen sharing's frames and remote input: large frames a few times a second, input often
};
inline constexpr std::size_t kTrafficClasses = 6;

/// One bucket's refill rates and depths.
struct TRate {
    double messagesPerSecond = 0;
    double burstMessages = 0;
    double bytesPerSecond = 0;
    double burstBytes = 0;

    bool operator==(const TRate&) const = default;
};

/// The rates of every class, from roomd.conf ("limit_<class> = messages/s burst bytes/s burst-bytes"). The
/// defaults are far above what a person does, yet keep one sender well below what a member on a 2 Mbit/s link
/// can receive: a full-size board picture passes at once, a stream of them does not.
struct TTrafficLimits {
    std::array<TRate, kTrafficClasses> rates{{
        {20, 60, 64 * 1024, 256 * 1024},    // Control
        {20, 60, 64 * 1024, 256 * 1024},    // Query
        {30, 60, 64 * 1024, 256 * 1024},    // Chat
        {50, 400, 192 * 1024, 4608 * 1024}, // Board
        {30, 30, 16 * 1024, 16 * 1024},     // Superseding
        // Screen: a sharer's 4 frames a second, a controller's mouse at 60 moves a second, and the largest key
        // frame at once; viewers are kept from drowning by their own frame queues, not by this rate.
        {100, 200, 8 * 1024 * 1024, 64 * 1024 * 1024},
    }};

    TRate& operator[](TTraffic t) { return rates[static_cast<std::size_t>(t)]; }
    const TRate& operator[](TTraffic t) const { return rates[static_cast<std::size_t>(t)]; }
    bool operator==(const TTrafficLimits&) const = default;
};

/// The class a configuration key names ("control", "query", "chat", "board", "superseding"), if any.
bool trafficFromName(std::string_view name, TTraffic& out);
std::string_view trafficName(TTraffic t);

class TTokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    /// Starts full.
    TTokenBucket(const TRate& rate, Clock::time_point now);

    /// Takes one message of this many bytes when the tokens are there; otherwise takes nothing and returns how
    /// long until they will be. A message larger than the byte burst costs the whole burst, so it passes once
    /// the bucket is full.
    std::chrono::milliseconds take(std::size_t bytes, Clock::time_point now);

private:
    void refill(Clock::time_point now);

    TRate m_rate;
    double m_messages;
    double m_bytes;
    Clock::time_point m_last;
};

/// One sender's buckets, one per class.
class TSenderTraffic {
public:
    TSenderTraffic(const TTrafficLimits& limits, TTokenBucket::Clock::time_point now);

    std::chrono::milliseconds take(TTraffic traffic, std::size_t bytes, TTokenBucket::Clock::time_point now) {
        return m_buckets[static_cast<std::size_t>(traffic)].take(bytes, now);
    }

private:
    std::array<TTokenBucket, kTrafficClasses> m_buckets;
};

} // namespace roomd
