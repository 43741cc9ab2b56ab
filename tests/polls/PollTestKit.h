#pragma once
// A client core with the poll and breakout-room subsystems, fed frames as the reader would hand them over, and
// payload builders for the server's answers.

#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "support/SessionClient.h"

namespace pollstest {

inline constexpr std::int32_t kOwnId = 3;
inline constexpr std::int32_t kMainRoom = 1001;

/// A room record of that number and name.
wire::RoomRecord roomRecord(std::int32_t number, const std::string& name);
/// A user record of that id and full name.
wire::UserRecord userRecord(std::int32_t id, const std::string& name);
wire::Bytes roomList(const std::vector<wire::RoomRecord>& rooms);
wire::Bytes roomMembers(std::int32_t room, const std::vector<wire::UserRecord>& members);
wire::Bytes pair(std::int32_t a, std::int32_t b);

class PollClient {
public:
    PollClient();

    testing_support::SessionClient& client() { return m_client; }
    protocol::TDM& tdm() { return m_client.tdm(); }
    polls::TPollSession& polls() { return *m_polls; }
    polls::TBreakoutRooms& breakout() { return *m_breakout; }

    /// The room entry's answer: the own user (moderator or not) in that room; the events it posts are run.
    void enter(std::int32_t room, bool moderator);
    /// A frame from userId, handled now; the window messages it posts are run too.
    void deliver(std::uint16_t code, std::int32_t userId, const wire::Bytes& payload, std::uint16_t status = 0);
    int count(protocol::WM message) const;

private:
    testing_support::SessionClient m_client{QString()};
    polls::TPollSession* m_polls;
    polls::TBreakoutRooms* m_breakout;
};

} // namespace pollstest
