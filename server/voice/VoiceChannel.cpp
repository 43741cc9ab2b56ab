#include "server/voice/VoiceChannel.h"

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/protocol/Status.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"
#include "wire/VoiceRecords.h"

namespace roomd {

namespace {

// The kernel keeps at most this much voice unsent; the rest waits in our queue, where old packets are dropped.
constexpr int kUnsentVoiceBytes = 4096;

// The back-off key of voice joins for a user: apart from the sign-in keys, which are user names.
std::string voiceAccount(std::int32_t userId) {
    return "voice:" + std::to_string(userId);
}

} // namespace

void TVoiceChannel::start() {
    m_connection.readExact(wire::VoiceJoinRecord::kSize + wire::VoiceJoinRecord::kRoomBytes,
                           [this](std::span<const std::uint8_t> bytes) { onJoin(bytes); });
}

// The join record names a user and repeats the password it logged in with; the user must be logged in on a main
// connection from the same address that is in the named room. Anything else is refused the same way, telling
// nothing about which part was wrong.
void TVoiceChannel::onJoin(std::span<const std::uint8_t> bytes) {
    wire::VoiceJoinRecord join;
    wire::ByteReader r(bytes);
    join.read(r);
    const std::uint16_t room = r.u16();
    const auto readyAt = m_server.signInBackoff().readyAt(m_connection.address(), voiceAccount(join.userId()));
    if (readyAt <= TSignInBackoff::Clock::now()) {
        checkJoin(join, room);
        return;
    }
    m_throttle.expires_at(readyAt);
    m_throttle.async_wait([this, conn = m_connection.shared_from_this(), join, room](const asio::error_code& ec) {
        if (!ec && conn->isOpen())
            checkJoin(join, room);
    });
}

void TVoiceChannel::checkJoin(const wire::VoiceJoinRecord& join, std::uint16_t room) {
    TMainChannel* user = m_server.joiningMember(m_connection, join, room);
    TParticipant* participant = user ? user->participant() : nullptr;
    if (!participant) {
        m_server.signInBackoff().failed(m_connection.address(), voiceAccount(join.userId()),
                                        TSignInBackoff::Clock::now());
        logLine("conn %llu voice join as user %d refused", static_cast<unsigned long long>(m_connection.id()),
                join.userId());
        answerJoin(join.userId(), kStatusNoPermission);
        m_connection.closeAfterSending("voice join refused");
        return;
    }
    m_server.signInBackoff().succeeded(m_connection.address(), voiceAccount(join.userId()));
    if (TVoiceChannel* older = participant->voice()) {
        participant->setVoice(nullptr);
        older->end("replaced by a newer voice connection");
    }
    m_room = user->room();
    m_participant = participant;
    participant->setVoice(this);
    m_connection.cancelDeadline();
    m_server.authenticated(m_connection);
    m_connection.limitUnsentBytes(kUnsentVoiceBytes);
    logLine("%s voice joined", user->describe().c_str());
    answerJoin(join.userId(), kStatusOk);
    m_connection.readFrames();
}

void TVoiceChannel::answerJoin(std::int32_t userId, std::uint16_t status) {
    wire::MessageHeader h;
    h.userId = userId;
    h.room = static_cast<std::int16_t>(m_room ? m_room->number() : 0);
    h.sentAt = wire::oleNow();
    h.status = status;
    m_connection.send(h.bytes());
}

TFrameRule TVoiceChannel::frameRule(std::uint16_t code) const {
    if (code == wire::VoicePacketCode)
        return {kMaxPacketBytes};
    if (code == wire::VoiceKeepAliveCode)
        return {0};
    return {0, true};
}

// Voice from a participant without a microphone is dropped, as is every code but a voice packet; keep-alives
// (code 100) need no answer.
void TVoiceChannel::onFrame(const TFrame& frame) {
    if (frame.header.command != wire::VoicePacketCode || frame.payload.empty() || !m_participant ||
        !m_participant->holdsMicrophone())
        return;
    m_room->forwardVoice(*m_participant, frame.header, frame.payload);
}

void TVoiceChannel::onClosed() {
    m_throttle.cancel();
    if (m_participant && m_participant->voice() == this)
        m_participant->setVoice(nullptr);
    m_participant = nullptr;
    m_room = nullptr;
}

void TVoiceChannel::end(const std::string& reason) {
    m_participant = nullptr;
    m_room = nullptr;
    m_connection.close(reason);
}

void TVoiceChannel::sendVoice(const TSharedBytes& frame, std::size_t maxWaitingBytes) {
    m_connection.sendLatest(frame, maxWaitingBytes);
}

} // namespace roomd
