#pragma once
// The breakout rooms of the server: stored rooms numbered below 1000 that belong to a main room, made by its
// moderators and entered through the normal room entry. This keeps the idle clock of each one, so a breakout
// room nobody has been in for a while can go. Io thread only.

#include "server/room/Room.h"
#include "server/store/Store.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace roomd {

class TBreakoutRooms {
public:
    using TClock = std::chrono::steady_clock;

    explicit TBreakoutRooms(std::chrono::seconds idleTime) : m_idleTime(idleTime) {}

    /// Breakout rooms left from an earlier run count as empty from now.
    void load(TStore& store, TClock::time_point now);
    /// Stores a new breakout room of the main room, with the main room's flags and the audio settings in force
    /// there. An empty name becomes "Breakout Room N". Nothing when no number below 1000 is free.
    std::optional<TRoomInfo> create(TStore& store, const TRoomInfo& mainRoom, const TRoomSettings& inForce,
                                    std::string name, TClock::time_point now);
    /// Somebody entered the room; an occupied room is never removed.
    void occupied(std::int32_t room) { m_emptySince.erase(room); }
    /// The last participant left a breakout room.
    void emptied(std::int32_t room, TClock::time_point now) { m_emptySince[room] = now; }
    /// The breakout rooms empty for the idle time by now; they are forgotten here and the caller removes them.
    std::vector<std::int32_t> takeIdle(TClock::time_point now);

    std::chrono::seconds idleTime() const { return m_idleTime; }

private:
    std::chrono::seconds m_idleTime;
    std::map<std::int32_t, TClock::time_point> m_emptySince;
};

} // namespace roomd
