/*
 * Maps class names to the enum and back, and keeps each bucket's message and byte tokens, refilled
 * linearly from the elapsed time up to the burst depths. take() refills first, then either spends
 * one message and its bytes or returns the wait and spends nothing.
 */
#include "server/session/Traffic.h"

#include <algorithm>
#include <cmath>

namespace roomd {

namespace {

// trafficFromName turns the position into a TTraffic, so this order must stay that of the enum.
constexpr std::array<std::string_view, kTrafficClasses> kNames{"control", "query",       "chat",
                                                               "board",   "superseding", "screen"};

// Seconds until `have` reaches `need` at `perSecond`; never when nothing refills.
double secondsUntil(double have, double need, double perSecond) {
    if (have >= need)
        return 0;
    return perSecond > 0 ? (need - have) / perSecond : 3600;
}

} // namespace

bool trafficFromName(std::string_view name, TTraffic& out) {
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end())
        return false;
    out = static_cast<TTraffic>(it - kNames.begin());
    return true;
}

std::string_view trafficName(TTraffic t) {
    return kNames[static_cast<std::size_t>(t)];
}

TTokenBucket::TTokenBucket(const TRate& rate, Clock::time_point now)
    : m_rate(rate), m_messages(rate.burstMessages), m_bytes(rate.burstBytes), m_last(now) {}

void TTokenBucket::refill(Clock::time_point now) {
    // A time at or before the last refill adds nothing, and m_last never moves back.
    if (now <= m_last)
        return;
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    // For Chat (30 messages/s, burst 60) an empty bucket holds 15 messages after half a second.
    m_messages = std::min(m_rate.burstMessages, m_messages + seconds * m_rate.messagesPerSecond);
    m_bytes = std::min(m_rate.burstBytes, m_bytes + seconds * m_rate.bytesPerSecond);
}

std::chrono::milliseconds TTokenBucket::take(std::size_t bytes, Clock::time_point now) {
    refill(now);
    const double messageCost = std::min(1.0, m_rate.burstMessages);
    // For Superseding (16 KiB/s, 16 KiB burst) with 4 KiB left, a 12 KiB message waits (12 − 4) /
    // 16 s = 500 ms; a 20 KiB message costs only the 16 KiB burst.
    const double byteCost = std::min(static_cast<double>(bytes), m_rate.burstBytes);
    const double wait = std::max(secondsUntil(m_messages, messageCost, m_rate.messagesPerSecond),
                                 secondsUntil(m_bytes, byteCost, m_rate.bytesPerSecond));
    if (wait > 0)
        return std::chrono::milliseconds(std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(wait * 1000))));
    m_messages -= messageCost;
    m_bytes -= byteCost;
    return {};
}

namespace {

template <std::size_t... I>
std::array<TTokenBucket, kTrafficClasses> makeBuckets(const TTrafficLimits& limits, TTokenBucket::Clock::time_point now,
                                                      std::index_sequence<I...>) {
    // TTokenBucket has no default constructor, so the array is built from each class's rate
    // through the index pack; every bucket starts full at now.
    return {TTokenBucket(limits.rates[I], now)...};
}

} // namespace

TSenderTraffic::TSenderTraffic(const TTrafficLimits& limits, TTokenBucket::Clock::time_point now)
    : m_buckets(makeBuckets(limits, now, std::make_index_sequence<kTrafficClasses>())) {}

} // namespace roomd
