/*
 * Handles one video connection from join to close. Before joining, only a join frame is accepted,
 * and it is checked once the server's sign-in back-off allows. After that the connection is either
 * a broadcaster or a viewer. A broadcaster announces a stream description and sends frames; the
 * latest frame and the latest key frame are kept on the shared stream, already framed as the
 * viewers' answer. A viewer asks for a broadcaster's description, then pulls frames one request at
 * a time and receives only frames newer than its last. Closing unregisters the channel and ends
 * any broadcast.
 */
#include "server/video/VideoChannel.h"

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/protocol/Status.h"
#include "server/room/Room.h"
#include "wire/OleDate.h"

namespace roomd {

namespace {

// This is the largest frame payload accepted from a broadcaster: the largest video data plus its
// frame record.
constexpr std::int32_t kMaxBroadcasterPayload = wire::kMaxVideoFrameBytes + wire::VideoFrameRecord::kSize;

// The back-off key of video joins for a user: apart from the sign-in keys (user names) and the voice joins.
std::string videoAccount(std::int32_t userId) {
    return "video:" + std::to_string(userId);
}

} // namespace

void TVideoChannel::start() {
    m_connection.readFrames();
}

TFrameRule TVideoChannel::frameRule(std::uint16_t code) const {
    const TFrameRule skip{0, true};
    // Before joining, only the join code has a length. After that, frame rules follow the role: a
    // broadcaster sends descriptions and frames, a viewer sends requests, and any other code gets
    // the skip rule.
    if (!m_joined)
        return code == wire::VideoJoinCode ? TFrameRule{wire::kVideoJoinLength} : TFrameRule{0};
    if (m_role == wire::VideoBroadcaster) {
        if (code == wire::VideoInfoCode)
            return {std::int32_t(wire::VideoInfoRecord::kSize)};
        return code == wire::VideoFrameCode ? TFrameRule{kMaxBroadcasterPayload} : skip;
    }
    if (code == wire::VideoInfoRequestCode)
        return {4};
    return code == wire::VideoFrameRequestCode ? TFrameRule{0} : skip;
}

void TVideoChannel::onFrame(const TFrame& frame) {
    // Frames that arrive while a join waits for its back-off or its check are dropped.
    if (m_joining)
        return;
    if (!m_joined) {
        // Any frame before joining counts as a join attempt; onJoin refuses it when the code is
        // wrong.
        onJoin(frame);
        return;
    }
    switch (frame.header.command) {
    case wire::VideoInfoCode:
        if (m_role == wire::VideoBroadcaster)
            onAnnounce(frame);
        break;
    case wire::VideoFrameCode:
        if (m_role == wire::VideoBroadcaster)
            onFrameFromBroadcaster(frame);
        break;
    case wire::VideoInfoRequestCode:
        if (m_role == wire::VideoViewer)
            onDescriptionRequest(frame);
        break;
    case wire::VideoFrameRequestCode:
        if (m_role == wire::VideoViewer)
            onFrameRequest();
        break;
    default: // anything else is ignored
        break;
    }
}

void TVideoChannel::onJoin(const TFrame& frame) {
    const auto join = frame.header.command == wire::VideoJoinCode ? wire::readVideoJoin(frame.payload) : std::nullopt;
    if (!join) {
        answer(wire::VideoJoinCode, kStatusNoPermission);
        m_connection.closeAfterSending("video join refused");
        return;
    }
    m_joining = true;
    // The wait is keyed by the connection's address and the claimed user id, before anything else
    // is checked.
    const auto readyAt = m_server.signInBackoff().readyAt(m_connection.address(), videoAccount(join->record.userId()));
    if (readyAt <= TSignInBackoff::Clock::now()) {
        checkJoin(*join);
        return;
    }
    m_throttle.expires_at(readyAt);
    // The captured shared pointer keeps the connection alive until the timer fires. The join is
    // copied because the frame is gone by then. A cancelled timer or a closed connection skips the
    // check.
    m_throttle.async_wait([this, conn = m_connection.shared_from_this(), join = *join](const asio::error_code& ec) {
        if (!ec && conn->isOpen())
            checkJoin(join);
    });
}

// As on the voice connection, every refusal looks the same, telling nothing about which part was wrong.
void TVideoChannel::checkJoin(const wire::VideoJoin& join) {
    m_joining = false;
    m_userId = join.record.userId();
    TMainChannel* user = m_server.joiningMember(m_connection, join.record, join.room);
    const bool roleKnown = join.role == wire::VideoBroadcaster || join.role == wire::VideoViewer;
    if (!user || !roleKnown) {
        // Only a refused member counts as a failed sign-in; an unknown role with good credentials
        // does not.
        if (!user)
            m_server.signInBackoff().failed(m_connection.address(), videoAccount(m_userId),
                                            TSignInBackoff::Clock::now());
        logLine("conn %llu video join as user %d refused", static_cast<unsigned long long>(m_connection.id()),
                m_userId);
        answer(wire::VideoJoinCode, user ? kStatusInvalidParameter : kStatusNoPermission);
        m_connection.closeAfterSending("video join refused");
        return;
    }
    m_server.signInBackoff().succeeded(m_connection.address(), videoAccount(m_userId));
    m_role = static_cast<wire::VideoRole>(join.role);
    m_room = user->room();
    m_joined = true;
    m_server.video().addChannel(m_userId, *this);
    m_connection.cancelDeadline();
    m_server.authenticated(m_connection);
    logLine("conn %llu user %d video joined as %s", static_cast<unsigned long long>(m_connection.id()), m_userId,
            m_role == wire::VideoBroadcaster ? "broadcaster" : "viewer");
    answer(wire::VideoJoinCode, kStatusOk);
}

void TVideoChannel::answer(std::uint16_t command, std::uint16_t status, std::span<const std::uint8_t> payload) {
    wire::MessageHeader h;
    h.command = command;
    h.userId = m_userId;
    // Before a room is known, the header carries room 0. A room number is cut to 16 bits to fit
    // the header.
    h.room = static_cast<std::int16_t>(m_room ? m_room->number() : 0);
    h.sentAt = wire::oleNow();
    h.length = static_cast<std::int32_t>(payload.size());
    h.status = status;
    m_connection.send(wire::buildFrame(h, payload));
}

// Broadcasting needs the same right the participant list shows: moderator rights in a room whose webcam flag
// is on. Anybody else is refused and nothing is announced.
void TVideoChannel::onAnnounce(const TFrame& frame) {
    TParticipant* p = m_room ? m_room->find(m_userId) : nullptr;
    // A short payload is refused before the right to broadcast is checked.
    if (frame.payload.size() < wire::VideoInfoRecord::kSize) {
        answer(wire::VideoInfoCode, kStatusInvalidParameter);
        return;
    }
    if (!p || !p->mayBroadcast()) {
        answer(wire::VideoInfoCode, wire::kVideoNotAllowed);
        return;
    }
    wire::VideoInfoRecord info;
    wire::ByteReader r(frame.payload);
    info.read(r);
    if (m_stream) { // a new description of the running broadcast
        m_stream->info = info;
        answer(wire::VideoInfoCode, kStatusOk);
        return;
    }
    // The first description starts the stream; only then is the participant marked and the room
    // told.
    m_stream = m_server.video().start(m_room->number(), m_userId, *this, info);
    p->setBroadcasting(true);
    answer(wire::VideoInfoCode, kStatusOk);
    logLine("conn %llu user %d broadcasting", static_cast<unsigned long long>(m_connection.id()), m_userId);
    m_room->announce(wire::VideoStartedCode, m_userId);
}

void TVideoChannel::onFrameFromBroadcaster(const TFrame& frame) {
    const auto view = m_stream ? wire::readVideoFrame(frame.payload) : std::nullopt;
    // Frames sent before the first description, or ones that do not parse, are dropped without an
    // answer.
    if (!view)
        return;
    // Framed once as the answer every viewer gets.
    wire::MessageHeader h = frame.header;
    // The broadcaster's header is kept but rewritten as the answer to a viewer's frame request.
    h.command = wire::VideoFrameRequestCode;
    h.userId = m_userId;
    h.room = static_cast<std::int16_t>(m_room->number());
    h.status = kStatusOk;
    auto answerFrame = std::make_shared<const wire::Bytes>(wire::buildFrame(h, frame.payload));
    // Every frame gets the next sequence number. A key frame is kept twice, as latest and as
    // latestKey, under the same number.
    m_stream->latestSequence = m_stream->nextSequence++;
    m_stream->latest = answerFrame;
    if (view->record.keyFrame()) {
        m_stream->latestKey = std::move(answerFrame);
        m_stream->keySequence = m_stream->latestSequence;
    }
}

void TVideoChannel::onDescriptionRequest(const TFrame& frame) {
    if (frame.payload.size() < 4)
        return;
    wire::ByteReader r(frame.payload);
    // The payload names the broadcaster by user id, and only a stream in this viewer's room is
    // found.
    const std::int32_t viewed = r.i32();
    auto stream = m_server.video().find(m_room->number(), viewed);
    if (!stream) {
        answer(wire::VideoInfoRequestCode, wire::kVideoBroadcastEnded);
        return;
    }
    m_watching = std::move(stream);
    // Resetting the last sent sequence to 0 and clearing the key-frame flag makes the next request
    // send the latest key frame first.
    m_lastSent = 0;
    m_hadKeyFrame = false;
    answer(wire::VideoInfoRequestCode, kStatusOk, m_watching->info.raw());
}

// The next frame this viewer needs: a key frame first (the latest), then only newer frames, a newer key frame
// before a newer plain frame, since the plain frame may build on it.
void TVideoChannel::onFrameRequest() {
    if (!m_watching || m_watching->ended) {
        answer(wire::VideoFrameRequestCode, wire::kVideoBroadcastEnded);
        return;
    }
    TVideoStream& s = *m_watching;
    TSharedBytes next;
    // Example: last sent 0, key frame 5, latest 7. The first request sends 5, the next sends 7,
    // and the one after that sends nothing. Frame 6 is never sent, because only the latest frame
    // is kept. A new key frame 9 would be sent before any later plain frame.
    if (s.latestKey && s.keySequence > m_lastSent) {
        next = s.latestKey;
        m_lastSent = s.keySequence;
        m_hadKeyFrame = true;
    } else if (m_hadKeyFrame && s.latest && s.latestSequence > m_lastSent) {
        next = s.latest;
        m_lastSent = s.latestSequence;
    }
    if (next)
        m_connection.send(next);
    else
        answer(wire::VideoFrameRequestCode, wire::kVideoFrameNotAvailable);
}

void TVideoChannel::endStream() {
    if (!m_stream)
        return;
    // m_stream is cleared before anything else, so a second call returns at once.
    auto stream = std::move(m_stream);
    m_server.video().end(stream);
    if (TParticipant* p = m_room ? m_room->find(m_userId) : nullptr)
        p->setBroadcasting(false);
    m_room->announce(wire::VideoStoppedCode, m_userId);
}

void TVideoChannel::onClosed() {
    // Cancelling the back-off timer keeps a pending join check from running after the close.
    m_throttle.cancel();
    // Only a joined channel was ever added to the server's video list.
    if (m_joined)
        m_server.video().removeChannel(m_userId, *this);
    endStream();
    // Dropping m_watching releases this viewer's share of the stream.
    m_watching.reset();
    m_joined = false;
}

void TVideoChannel::end(const std::string& reason) {
    m_connection.close(reason);
}

} // namespace roomd
