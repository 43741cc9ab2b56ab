/*
 * Creates breakout rooms through the store and keeps, for each breakout room nobody is in, when it
 * became empty. create() and emptied() start a room's idle clock, occupied() stops it, and
 * takeIdle() hands the caller every room empty for at least the idle time and forgets it here.
 */
#include "server/room/BreakoutRooms.h"

#include <algorithm>

namespace roomd {

void TBreakoutRooms::load(TStore& store, TClock::time_point now) {
    // Each room listed starts its idle clock now, so none goes at once after a restart.
    for (const TRoomInfo& room : store.breakoutRooms(0))
        m_emptySince[room.number] = now;
}

std::optional<TRoomInfo> TBreakoutRooms::create(TStore& store, const TRoomInfo& mainRoom, const TRoomSettings& inForce,
                                                std::string name, TClock::time_point now) {
    const auto siblings = store.breakoutRooms(mainRoom.number);
    if (name.empty()) {
        // The first "Breakout Room N" no sibling is called.
        for (std::size_t n = siblings.size() + 1; name.empty(); ++n) {
            const std::string candidate = "Breakout Room " + std::to_string(n);
            if (std::none_of(siblings.begin(), siblings.end(), [&](const TRoomInfo& s) { return s.name == candidate; }))
                name = candidate;
        }
    }
    // A copy of the main room, so its flags carry over unless set below.
    TRoomInfo room = mainRoom;
    room.name = std::move(name);
    room.mainRoom = mainRoom.number;
    room.codecIndex = inForce.codecIndex;
    room.talkerLimit = inForce.talkerLimit;
    // The welcome page belongs to the main room's opening, not to every move into a breakout room.
    room.showWelcome = false;
    room.welcomeAddress.clear();
    auto stored = store.addBreakoutRoom(room);
    if (stored)
        m_emptySince[stored->number] = now;
    return stored;
}

std::vector<std::int32_t> TBreakoutRooms::takeIdle(TClock::time_point now) {
    std::vector<std::int32_t> idle;
    for (auto it = m_emptySince.begin(); it != m_emptySince.end();) {
        // A room empty for exactly the idle time already goes.
        if (now - it->second >= m_idleTime) {
            idle.push_back(it->first);
            it = m_emptySince.erase(it);
        } else {
            ++it;
        }
    }
    return idle;
}

} // namespace roomd
