/*
 * Runs one client's main connection from login to close. start() reads the fixed-size login
 * record; onLoginRecord() looks up the account and queues the password check on a sign-in worker,
 * whose result reaches finishLogin() on the io thread, which either refuses and closes or records
 * the account, registers the client and starts reading frames. After login, codes whose rule is
 * superseding are rated in onFrame(): states over the rate wait in m_keptStates and a timer
 * releases them, while admit() prices other codes by their traffic class. Replies and notices are
 * framed with this user's id and current room.
 */
#include "server/session/MainChannel.h"

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/room/Participant.h"
#include "server/room/Room.h"
#include "server/store/Passwords.h"
#include "wire/MessageCodes.h"
#include "wire/OleDate.h"
#include "wire/Text.h"

#include <sodium.h>

#include <algorithm>

namespace roomd {

TMainChannel::TMainChannel(TRoomServer& server, TConnection& connection)
    : m_server(server), m_connection(connection), m_traffic(server.config().traffic, TTokenBucket::Clock::now()),
      m_keptTimer(connection.executor()) {}

void TMainChannel::start() {
    m_connection.readExact(wire::LoginRecord::kSize,
                           [this](std::span<const std::uint8_t> bytes) { onLoginRecord(bytes); });
}

void TMainChannel::onLoginRecord(std::span<const std::uint8_t> bytes) {
    wire::LoginRecord record;
    wire::ByteReader r(bytes);
    record.read(r);
    // Wiped when the last copy goes, whether the check ran or its connection closed first.
    auto password = std::shared_ptr<std::string>(new std::string(record.password()), [](std::string* p) {
        sodium_memzero(p->data(), p->size());
        delete p;
    });
    const std::string userName = record.userName();
    logLine("conn %llu login as '%s'", static_cast<unsigned long long>(m_connection.id()), printable(userName).c_str());

    // Shared so that the worker's check and the completion on the io thread work on the same
    // objects: the check writes them and the completion reads them.
    auto account = std::make_shared<std::optional<TAccount>>();
    try {
        *account = m_server.store().findAccount(userName);
    } catch (const TStoreError& e) {
        // A store failure leaves the account empty, so the attempt takes the dummy check and is
        // refused like an unknown name.
        logLine("conn %llu account lookup failed: %s", static_cast<unsigned long long>(m_connection.id()), e.what());
    }
    auto tag = std::make_shared<TPasswordTag>();
    auto rehashed = std::make_shared<std::string>();
    // The hash check takes tens of milliseconds: it runs on a worker, so other rooms are not held up meanwhile.
    const bool queued = m_server.signIns().submit(
        m_connection, userName,
        [cost = m_server.config().passwordCost, server = &m_server, account, password, tag, rehashed] {
            *tag = server->passwordTag(*password);
            // An unknown name still runs a password check, against a dummy, rather than returning
            // at once.
            if (!*account)
                return verifyAgainstDummy(*password, cost);
            const std::string& hash = (*account)->passwordHash;
            if (!verifyPassword(hash, *password))
                return false;
            // A hash made under an older cost is replaced while the password is at hand.
            if (needsRehash(hash, cost))
                *rehashed = hashPassword(*password, cost);
            return true;
        },
        [this, account, tag, rehashed](bool matches) {
            // A new hash is stored only after a match, and only when needsRehash asked for one.
            if (matches && !rehashed->empty())
                m_server.storeWriter().setPasswordHash((*account)->id, std::move(*rehashed));
            finishLogin(std::move(*account), matches, *tag);
        });
    if (!queued) {
        // The busy status goes out before the close, so the client learns why.
        m_connection.send(header(kLoginReplyCommand, kStatusServerBusy, 0).bytes());
        m_connection.closeAfterSending("too many sign-ins waiting");
        return;
    }
    // The client has done its part; the queue is bounded and always comes round, so the wait for a worker
    // must not count against the handshake's time.
    m_connection.cancelDeadline();
}

void TMainChannel::finishLogin(std::optional<TAccount> account, bool passwordMatches, const TPasswordTag& tag) {
    if (!account || !passwordMatches) {
        // An unknown name and a wrong password get the same status.
        m_connection.send(header(kLoginReplyCommand, kStatusInvalidLogin, 0).bytes());
        m_connection.closeAfterSending("login refused");
        return;
    }
    m_account = std::move(*account);
    // The hash is dropped once checked; later password checks go through the kept tag.
    m_account.passwordHash.clear();
    m_account.libraryRole = m_server.library().store().libraryRole(m_account.id);
    m_passwordTag = tag;
    m_loginTime = wire::oleNow();
    m_loggedIn = true;
    m_connection.cancelDeadline();
    m_server.authenticated(m_connection);
    // The client's heartbeat comes every 30 s and answers every ping: two pings without a frame mean it is gone.
    m_connection.setIdleLimit(2 * m_server.config().pingInterval);
    logLine("%s logged in", describe().c_str());
    m_server.addLoggedIn(*this);

    wire::ByteWriter w(wire::MessageHeader::kSize + wire::UserRecord::kSize);
    // The header's length covers exactly the user record that follows, written with room role 0.
    header(kLoginReplyCommand, kStatusOk, wire::UserRecord::kSize).write(w);
    userRecord(0).write(w);
    m_connection.send(w.take());
    // Frame reading starts only after the reply is queued, so nothing is dispatched before the
    // client has its user record.
    m_connection.readFrames();
}

TFrameRule TMainChannel::frameRule(std::uint16_t code) const {
    const TCodeRule* rule = m_server.codeRule(code);
    // An unknown code gets a zero limit with the second field set.
    if (!rule)
        return {0, true};
    // A known code's payload limit is its maxPayload capped at the wire frame limit.
    return {static_cast<std::int32_t>(std::min<std::size_t>(rule->maxPayload, wire::kMaxFrameLength)), false,
            rule->refuseLonger};
}

std::chrono::milliseconds TMainChannel::admit(const TFrame& frame) {
    const TCodeRule* rule = m_server.codeRule(frame.header.command);
    // Unknown and superseding codes cost nothing here; superseding ones are rated in onFrame
    // instead.
    if (!rule || rule->traffic == TTraffic::Superseding)
        return {};
    return m_traffic.take(rule->traffic, frame.payload.size(), TTokenBucket::Clock::now());
}

void TMainChannel::onFrame(const TFrame& frame) {
    // Frames that arrive before login completes are dropped.
    if (!m_loggedIn)
        return;
    const TCodeRule* rule = m_server.codeRule(frame.header.command);
    if (rule && rule->traffic == TTraffic::Superseding) {
        // A newer state drops any waiting one of the same code, so at most one per code waits.
        std::erase_if(m_keptStates, [&](const TKeptState& k) { return k.header.command == frame.header.command; });
        if (m_traffic.take(TTraffic::Superseding, frame.payload.size(), TTokenBucket::Clock::now()).count() > 0) {
            keepState(frame);
            return;
        }
    }
    m_server.dispatch(*this, frame);
}

void TMainChannel::keepState(const TFrame& frame) {
    // The payload is copied so the kept state owns its bytes after the frame's span is gone.
    m_keptStates.push_back({frame.header, wire::Bytes(frame.payload.begin(), frame.payload.end())});
    handleKeptStates();
}

// Hands kept states on in the order they came while the rate allows, then waits for the next token.
void TMainChannel::handleKeptStates() {
    // Stops as soon as the connection closes, leaving anything still kept undispatched.
    while (!m_keptStates.empty() && m_connection.isOpen()) {
        const TKeptState& first = m_keptStates.front();
        const auto wait = m_traffic.take(TTraffic::Superseding, first.payload.size(), TTokenBucket::Clock::now());
        if (wait.count() > 0) {
            // At most one timer is armed; a call made while it waits returns and relies on the
            // pending handler.
            if (!m_keptTimerArmed) {
                m_keptTimerArmed = true;
                m_keptTimer.expires_after(wait);
                // Holding the connection keeps it alive until the handler runs; the cancel in
                // onClosed arrives as an error code and stops the loop.
                m_keptTimer.async_wait([this, conn = m_connection.shared_from_this()](const asio::error_code& ec) {
                    m_keptTimerArmed = false;
                    if (!ec && conn->isOpen())
                        handleKeptStates();
                });
            }
            return;
        }
        // Taken off the queue before dispatch, so it is never dispatched twice.
        TKeptState state = std::move(m_keptStates.front());
        m_keptStates.erase(m_keptStates.begin());
        m_server.dispatch(*this, TFrame{state.header, state.payload});
    }
}

void TMainChannel::onRefused(const wire::MessageHeader& header) {
    // Refusals before login get no reply.
    if (m_loggedIn)
        reply(header.command, kStatusOperationFailed);
}

void TMainChannel::onClosed() {
    m_keptTimer.cancel();
    m_keptStates.clear();
    // Only logged-in clients were registered with the server, so only they are removed.
    if (m_loggedIn)
        m_server.removeClient(*this);
}

void TMainChannel::setTimeZoneBias(std::int32_t minutes) {
    m_timeZoneBias = minutes;
    // The participant record is updated too, so lists built later carry the new bias.
    if (m_participant)
        m_participant->setTimeZoneBias(minutes);
}

std::int32_t TMainChannel::roomNumber() const {
    // 0 while the client is in no room.
    return m_room ? m_room->number() : 0;
}

wire::UserRecord TMainChannel::userRecord(std::int32_t roomRole) const {
    wire::UserRecord u;
    u.setUserId(m_account.id);
    u.setRoom(roomNumber());
    u.setShortName(m_account.shortName);
    u.setFullName(m_account.fullName);
    // The email alone is converted to the 8-bit code page; the other texts go as the account holds
    // them.
    u.setEmail(wire::utf8ToCp1252(m_account.email));
    u.setAddress(m_account.address);
    u.setAccountRole(m_account.accountRole);
    u.setLibraryRole(m_account.libraryRole);
    u.setRoomRole(roomRole);
    u.setLoginTime(m_loginTime);
    u.setTimeZoneBias(m_timeZoneBias);
    u.setUserName(m_account.userName);
    return u;
}

wire::ParticipantRecord TMainChannel::participantRecord(std::int32_t roomRole) const {
    wire::ParticipantRecord p;
    p.setUserId(m_account.id);
    // The display name travels as UTF-8, every other text of the record in the 8-bit code page.
    p.setShortName(wire::utf8ToCp1252(m_account.shortName));
    p.setDisplayName(m_account.fullName);
    p.setEmail(wire::utf8ToCp1252(m_account.email));
    p.setLocation(wire::utf8ToCp1252(m_account.address));
    // The higher of the two roles wins: account role 1 with room role 3 gives 3.
    p.setRoleValue(std::max(m_account.accountRole, roomRole));
    p.setLoginTime(m_loginTime);
    p.setTimeZoneBias(m_timeZoneBias);
    return p;
}

bool TMainChannel::passwordMatches(std::string_view password) const {
    const TPasswordTag tag = m_server.passwordTag(password);
    // Compared with sodium_memcmp; false before login whatever the tag.
    return m_loggedIn && sodium_memcmp(tag.data(), m_passwordTag.data(), tag.size()) == 0;
}

wire::MessageHeader TMainChannel::header(std::uint16_t command, std::uint16_t status, std::size_t length) const {
    wire::MessageHeader h;
    h.command = command;
    h.userId = m_account.id;
    // The room number is narrowed to 16 bits to fit the header.
    h.room = static_cast<std::int16_t>(roomNumber());
    h.sentAt = wire::oleNow();
    h.length = static_cast<std::int32_t>(length);
    h.status = status;
    return h;
}

void TMainChannel::reply(std::uint16_t command, std::uint16_t status, std::span<const std::uint8_t> payload) {
    m_connection.send(wire::buildFrame(header(command, status, payload.size()), payload));
}

void TMainChannel::replaceByNewerLogin() {
    m_connection.send(header(wire::code(wire::Msg::msgDuplicateLogin), kStatusOk, 0).bytes());
    // The notice is queued before the close, so the replaced client gets it.
    m_connection.closeAfterSending("same user logged in again");
}

void TMainChannel::removeByModerator(const TSharedBytes& notice) {
    m_connection.send(notice);
    // The caller's shared notice is sent as it is, then the connection closes after it.
    m_connection.closeAfterSending("removed by a moderator");
}

std::string TMainChannel::describe() const {
    return "conn " + std::to_string(m_connection.id()) + " user " + std::to_string(m_account.id) + " '" +
           printable(m_account.userName) + "'";
}

} // namespace roomd
