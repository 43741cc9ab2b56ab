#pragma once
// The main connection of one client: the login record, then framed requests handed to the dispatcher.
// Used on the io thread only; the password check runs on a worker thread and comes back through the io thread.

#include "server/net/Connection.h"
#include "server/protocol/Requests.h"
#include "server/protocol/Status.h"
#include "server/store/Store.h"
#include "wire/LoginRecords.h"
#include "wire/SessionRecords.h"

#include <array>
#include <optional>

namespace roomd {

class TRoomServer;
class TRoom;
class TParticipant;

/// A keyed hash of the password a user logged in with: enough to check the voice connection's join record
/// without keeping the password itself.
using TPasswordTag = std::array<std::uint8_t, 32>;

/// The login reply's header carries this command (the client reads only its status and length).
inline constexpr std::uint16_t kLoginReplyCommand = 0;

class TMainChannel : public TChannel {
public:
    TMainChannel(TRoomServer& server, TConnection& connection) : m_server(server), m_connection(connection) {}

    void start() override;
    void onFrame(const TFrame& frame) override;
    void onClosed() override;

    bool loggedIn() const { return m_loggedIn; }
    std::int32_t userId() const { return m_account.id; }

    TRoom* room() const { return m_room; }
    /// This client as a member of its room; null outside a room.
    TParticipant* participant() const { return m_participant; }
    void setRoom(TRoom* room, TParticipant* participant) {
        m_room = room;
        m_participant = participant;
    }
    std::int32_t roomNumber() const;

    /// Code 114; a participant's record follows it.
    void setTimeZoneBias(std::int32_t minutes);
    void setConnectionSpeed(const TConnectionSpeed& speed) { m_speed = speed; }

    /// The own user record as it stands: account, current room, the given room role, login time. The password
    /// field stays empty.
    wire::UserRecord userRecord(std::int32_t roomRole) const;
    /// How the others see this user in a room where it has the given role: the higher of the account role and
    /// the room role is its role value.
    wire::ParticipantRecord participantRecord(std::int32_t roomRole) const;
    /// True when the password is the one this user logged in with (constant time).
    bool passwordMatches(std::string_view password) const;

    bool send(TSharedBytes frame) { return m_connection.send(std::move(frame)); }
    /// Answers a request with the same code: userId = own id, room = current room, the status, the payload.
    void reply(std::uint16_t command, std::uint16_t status, std::span<const std::uint8_t> payload = {});
    /// A newer login of the same user took over: code 33, then a graceful close.
    void replaceByNewerLogin();
    /// A moderator removed this user (code 60, already out of its room): the notice, then a graceful close.
    void removeByModerator(const TSharedBytes& notice);

    TConnection& connection() { return m_connection; }
    /// For log lines: the connection id and the user.
    std::string describe() const;

private:
    void onLoginRecord(std::span<const std::uint8_t> bytes);
    void finishLogin(std::optional<TAccount> account, bool passwordMatches, const TPasswordTag& tag);
    wire::MessageHeader header(std::uint16_t command, std::uint16_t status, std::size_t length) const;

    TRoomServer& m_server;
    TConnection& m_connection;
    TAccount m_account; ///< without its password hash once logged in
    bool m_loggedIn = false;
    TRoom* m_room = nullptr;
    TParticipant* m_participant = nullptr;
    TPasswordTag m_passwordTag{};
    double m_loginTime = 0;
    std::int32_t m_timeZoneBias = 0;
    TConnectionSpeed m_speed;
};

} // namespace roomd
