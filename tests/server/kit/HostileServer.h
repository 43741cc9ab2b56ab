#pragma once
// A room server of its own for one attack: a demo folder with the configuration the attack needs, attacker
// accounts (participants and moderators), the honest pair in the demo room, and the server's memory. Attackers
// connect from another loopback address than the honest members, so per-address limits tell them apart.

#include "kit/HonestPair.h"
#include "kit/RawClient.h"
#include "kit/RoomdProcess.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace roomdtest {

/// Where attackers come from; honest members come from 127.0.0.1.
inline constexpr const char* kAttackerAddress = "127.0.0.2";
/// The room the honest pair sits in, and a room of its own for attacks that need one.
inline constexpr std::int32_t kHonestRoom = 1001;
inline constexpr std::int32_t kOtherRoom = 1002;

using TConfigLines = std::vector<std::pair<std::string, std::string>>;

class THostileServer {
public:
    static constexpr int kAttackers = 8;
    static constexpr int kBosses = 2;

    /// With fastHashes, every account checks its password at the lowest cost; without, the demo accounts keep
    /// the real cost (a password flood needs it).
    explicit THostileServer(const TConfigLines& config = {}, bool fastHashes = true);

    std::uint16_t port() const { return m_process->port(); }
    const TRoomdProcess& process() const { return *m_process; }
    const TDemoFolder& folder() const { return m_folder; }

    /// Attacker i (a participant) or boss i (a moderator in every room), logged in from the address and, unless
    /// room is 0, in that room.
    std::unique_ptr<TRawClient> attacker(int i, std::int32_t room = kHonestRoom,
                                         const char* source = kAttackerAddress) const;
    std::unique_ptr<TRawClient> boss(int i, std::int32_t room = kHonestRoom,
                                     const char* source = kAttackerAddress) const;
    /// participant1 and participant2 in the room, not yet started.
    std::unique_ptr<THonestPair> honestPair(std::int32_t room = kHonestRoom) const;

    /// The user id of an account.
    std::int32_t userId(const std::string& userName) const;

    std::size_t residentBytes() const { return m_process->residentBytes(); }
    /// Waits (at most `within`) until the resident memory is at most `bytes`; returns the last reading.
    std::size_t waitForResident(std::size_t bytes, std::chrono::seconds within) const;

private:
    std::unique_ptr<TRawClient> login(const std::string& user, std::int32_t room, const char* source) const;

    TDemoFolder m_folder;
    std::unique_ptr<TRoomdProcess> m_process;
};

/// What one attack run measured.
struct TAttackResult {
    THonestReport honest;
    /// Resident memory before the attack, at its largest reading during it, and after the attackers left.
    std::size_t residentBefore = 0;
    std::size_t residentPeak = 0;
    std::size_t residentAfter = 0;
};

/// Starts the honest pair, runs the attack (which closes its attackers when it returns), stops the pair and
/// waits until the server's memory is back within `memorySlack` of where it started (or 15 s passed).
TAttackResult runUnderAttack(const THostileServer& server, THonestPair& honest, const std::function<void()>& attack,
                             std::size_t memorySlack = 20u << 20);

} // namespace roomdtest
