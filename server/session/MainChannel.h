#pragma once
// The main connection of one client: the login record, then framed requests handed to the dispatcher, each
// held to its sender's rate for its class of codes. Used on the io thread only; the password check waits in
// the server's sign-in queue, runs on a worker thread and comes back through the io thread.

#include "server/net/Connection.h"
#include "server/protocol/Requests.h"
#include "server/protocol/Status.h"
#include "server/session/Traffic.h"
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
    TMainChannel(TRoomServer& server, TConnection& connection);

    void start() override;
    /// Codes with a handler, up to their bound; every other code is skipped unread.
    TFrameRule frameRule(std::uint16_t code) const override;
    /// Waits while the sender is above its rate for the code's class (never for superseding states).
    std::chrono::milliseconds admit(const TFrame& frame) override;
    /// Handles the frame; a superseding state above the sender's rate is kept as the newest of its code and
    /// handled when the rate allows, replacing any kept before.
    void onFrame(const TFrame& frame) override;
    /// A board picture above what a board can hold: status 33, as for a full board.
    void onRefused(const wire::MessageHeader& header) override;
    void onClosed() override;

    bool loggedIn() const { return m_loggedIn; }
    /// May manage the room's libraries: the account role or the library role of 1000 or more (a room promotion
    /// alone gives none).
    bool hasLibraryRights() const { return m_account.accountRole >= 1000 || m_account.libraryRole >= 1000; }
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

    bool send(const TSharedBytes& frame) { return m_connection.send(frame); }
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
    /// A superseding state kept until the sender's rate allows it.
    struct TKeptState {
        wire::MessageHeader header;
        wire::Bytes payload;
    };

    void onLoginRecord(std::span<const std::uint8_t> bytes);
    void keepState(const TFrame& frame);
    void handleKeptStates();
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
    TSenderTraffic m_traffic;
    std::vector<TKeptState> m_keptStates;
    asio::steady_timer m_keptTimer;
    bool m_keptTimerArmed = false;
};

} // namespace roomd
