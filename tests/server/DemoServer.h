#pragma once
// The demo server most tests share: one --init-demo folder with extra rooms for the access cases and a supply
// of empty rooms, served by the real binary for the whole test run.

#include "kit/FastAccounts.h"
#include "kit/RawClient.h"
#include "kit/RoomdProcess.h"

#include <memory>

namespace roomdtest {

/// Rooms of the shared server besides the demo room 1001 (participant2 and the moderator have a role in the
/// private one).
enum TExtraRoom : std::int32_t {
    kPrivateRoom = 2001,
    kDisabledRoom = 2002,
    kExpiredRoom = 2003,
    kUnavailableRoom = 2004,
    kNoSharingRoom = 2005, ///< open, public, without the sharing flag (the fresh rooms have it)
    kNoWebcamRoom = 2006,  ///< open, but its webcam flag is off
};
/// Open public rooms kFirstFreshRoom.. for tests that need a room nobody else uses; breakout rooms are allowed
/// there and nowhere else but the demo room.
inline constexpr std::int32_t kFirstFreshRoom = 3000;
inline constexpr std::int32_t kFreshRooms = 100;
/// Demo accounts by index: 0 moderator, 1 participant1, 2 participant2.
enum TDemoAccountIndex : std::size_t { kModerator = 0, kParticipant1 = 1, kParticipant2 = 2 };

/// Logs the client in as a demo account of the folder; returns the login reply's status.
std::uint16_t loginAs(TRawClient& client, const TDemoFolder& folder, std::size_t account);

struct TDemoServer {
    TDemoFolder folder;
    std::unique_ptr<TRoomdProcess> process;

    /// The shared instance, started on first use.
    static TDemoServer& shared();
    std::uint16_t port() const { return process->port(); }
    /// A new connection logged in as a demo account (fails the test when refused).
    std::unique_ptr<TRawClient> login(std::size_t account) const;
    /// A room no other test has used.
    static std::int32_t freshRoom();
};

} // namespace roomdtest
