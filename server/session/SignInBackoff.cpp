/*
 * Counts failed sign-ins under two kinds of key in one map, the bare address and the address
 * paired with an account, and turns each count into the earliest time a new check may run.
 * failed() feeds both keys, succeeded() clears only the pair, and readyAt() takes the later of the
 * two delays, each from its own policy.
 */
#include "server/session/SignInBackoff.h"

#include <algorithm>

namespace roomd {

std::string TSignInBackoff::pairKey(const std::string& address, std::string_view account) {
    // Addresses never contain a line break, so the pair cannot collide with an address key.
    std::string key = address;
    key += '\n';
    key += account;
    return key;
}

TSignInBackoff::Clock::time_point TSignInBackoff::readyAt(const TEntry& e, const TPolicy& policy) {
    // Up to the free failures the default time point is returned, which callers take as "at once".
    if (e.failures <= policy.freeFailures)
        return {};
    // The cap keeps the shift small. With the account policy (3 free, 1 s, 60 s) the 4th failure
    // waits 1 s, the 5th 2 s, the 9th 32 s and the 10th 64 s cut to 60 s, each counted from the
    // last failure.
    const int doublings = std::min(e.failures - policy.freeFailures - 1, 20);
    const auto delay = std::min<std::chrono::milliseconds>(policy.firstDelay * (1LL << doublings), policy.longestDelay);
    return e.lastFailure + delay;
}

TSignInBackoff::Clock::time_point TSignInBackoff::readyAt(const std::string& address, std::string_view account) const {
    // Starts at the default time point, so a pair with no entries is ready at once.
    Clock::time_point at{};
    if (const auto a = m_entries.find(address); a != m_entries.end())
        at = std::max(at, readyAt(a->second, kAddressPolicy));
    if (const auto p = m_entries.find(pairKey(address, account)); p != m_entries.end())
        at = std::max(at, readyAt(p->second, kAccountPolicy));
    return at;
}

void TSignInBackoff::count(const std::string& key, bool accountKey, Clock::time_point now) {
    const TPolicy& policy = accountKey ? kAccountPolicy : kAddressPolicy;
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= m_maxKeys)
            prune(now);
        // Still full: a flood from very many addresses. Forgetting one keeps the table bounded; the bounded
        // sign-in queue still keeps such a flood from crowding out the others.
        if (m_entries.size() >= m_maxKeys)
            m_entries.erase(m_entries.begin());
        // A new key starts at zero failures; the increment below makes this its first.
        it = m_entries.emplace(key, TEntry{0, now, accountKey}).first;
    } else if (now - it->second.lastFailure >= policy.forgetAfter) {
        // A key quiet for its forgetAfter starts over, so this failure again counts as the first.
        it->second.failures = 0;
    }
    ++it->second.failures;
    it->second.lastFailure = now;
}

void TSignInBackoff::failed(const std::string& address, std::string_view account, Clock::time_point now) {
    count(address, false, now);
    count(pairKey(address, account), true, now);
}

void TSignInBackoff::succeeded(const std::string& address, std::string_view account) {
    // The address key keeps its failures, so an address that failed on many accounts stays slowed
    // down.
    m_entries.erase(pairKey(address, account));
}

void TSignInBackoff::prune(Clock::time_point now) {
    std::erase_if(m_entries, [&](const auto& e) {
        const TPolicy& policy = e.second.accountKey ? kAccountPolicy : kAddressPolicy;
        // Each kind of key is forgotten after its own policy's quiet time.
        return now - e.second.lastFailure >= policy.forgetAfter;
    });
}

} // namespace roomd
