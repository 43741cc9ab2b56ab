#pragma once
// Failed sign-ins remembered per address, and per account for each address that failed on it. Failures slow
// down the address they came from, never another: an honest member elsewhere signs in at once while one
// address guesses passwords. Pure bookkeeping on the times given. Used on the io thread only.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace roomd {

class TSignInBackoff {
public:
    using Clock = std::chrono::steady_clock;

    /// How one kind of key backs off: no delay for the first free failures, then a delay that doubles with
    /// every further failure up to the longest. A key quiet for forgetAfter starts over.
    struct TPolicy {
        int freeFailures = 0;
        std::chrono::milliseconds firstDelay{0};
        std::chrono::milliseconds longestDelay{0};
        std::chrono::seconds forgetAfter{0};
    };
    /// An address may mistype a few times for several accounts (a classroom behind one router); one account
    /// from one address is held back sooner.
    static constexpr TPolicy kAddressPolicy{10, std::chrono::milliseconds(500), std::chrono::seconds(30),
                                            std::chrono::minutes(15)};
    static constexpr TPolicy kAccountPolicy{3, std::chrono::seconds(1), std::chrono::seconds(60),
                                            std::chrono::minutes(15)};

    explicit TSignInBackoff(std::size_t maxKeys = 100000) : m_maxKeys(maxKeys) {}

    /// When a check of this account from this address may run (now or earlier: at once).
    Clock::time_point readyAt(const std::string& address, std::string_view account) const;
    void failed(const std::string& address, std::string_view account, Clock::time_point now);
    /// A right password: the account forgets this address's failures on it.
    void succeeded(const std::string& address, std::string_view account);
    /// Forgets keys that have been quiet long enough; also done when the table is full.
    void prune(Clock::time_point now);
    std::size_t keys() const { return m_entries.size(); }

private:
    struct TEntry {
        int failures = 0;
        Clock::time_point lastFailure;
        bool accountKey = false;
    };

    static std::string pairKey(const std::string& address, std::string_view account);
    static Clock::time_point readyAt(const TEntry& e, const TPolicy& policy);
    void count(const std::string& key, bool accountKey, Clock::time_point now);

    std::unordered_map<std::string, TEntry> m_entries;
    std::size_t m_maxKeys;
};

} // namespace roomd
