#include "server/video/VideoChannel.h"

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/protocol/Status.h"
#include "server/room/Room.h"
#include "wire/OleDate.h"

namespace roomd {

namespace {

// What a viewer may send: the 4-byte id of 110; a broadcaster: a frame record and the largest frame.
constexpr std::int32_t kMaxViewerPayload = 4;
constexpr std::int32_t kMaxBroadcasterPayload = wire::kMaxVideoFrameBytes + wire::VideoFrameRecord::kSize;

} // namespace

void TVideoChannel::start() {
    m_connection.setMaxFrameLength(wire::kVideoJoinLength);
    m_connection.readFrames();
}

void TVideoChannel::onFrame(const TFrame& frame) {
    if (!m_joined) {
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

// As on the voice connection, every refusal looks the same, telling nothing about which part was wrong.
void TVideoChannel::onJoin(const TFrame& frame) {
    std::int32_t userId = 0;
    std::uint16_t status = kStatusNoPermission;
    const auto join = frame.header.command == wire::VideoJoinCode ? wire::readVideoJoin(frame.payload) : std::nullopt;
    if (join) {
        userId = join->record.userId();
        TMainChannel* user = m_server.findUser(userId);
        const bool member = user && user->participant() &&
                            static_cast<std::uint16_t>(user->roomNumber()) == join->room &&
                            user->passwordMatches(join->record.password());
        if (member && (join->role == wire::VideoBroadcaster || join->role == wire::VideoViewer)) {
            m_role = static_cast<wire::VideoRole>(join->role);
            m_room = user->room();
            status = kStatusOk;
        } else if (member) {
            status = kStatusInvalidParameter;
        }
    }
    m_userId = userId;
    if (status != kStatusOk) {
        logLine("conn %llu video join as user %d refused", static_cast<unsigned long long>(m_connection.id()), userId);
        answer(wire::VideoJoinCode, status);
        m_connection.closeAfterSending("video join refused");
        return;
    }
    m_joined = true;
    m_server.video().addChannel(m_userId, *this);
    m_connection.cancelDeadline();
    m_connection.setMaxFrameLength(m_role == wire::VideoBroadcaster ? kMaxBroadcasterPayload : kMaxViewerPayload);
    logLine("conn %llu user %d video joined as %s", static_cast<unsigned long long>(m_connection.id()), m_userId,
            m_role == wire::VideoBroadcaster ? "broadcaster" : "viewer");
    answer(wire::VideoJoinCode, kStatusOk);
}

void TVideoChannel::answer(std::uint16_t command, std::uint16_t status, std::span<const std::uint8_t> payload) {
    wire::MessageHeader h;
    h.command = command;
    h.userId = m_userId;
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
    m_stream = m_server.video().start(m_room->number(), m_userId, *this, info);
    p->setBroadcasting(true);
    answer(wire::VideoInfoCode, kStatusOk);
    logLine("conn %llu user %d broadcasting", static_cast<unsigned long long>(m_connection.id()), m_userId);
    m_room->announce(wire::VideoStartedCode, m_userId);
}

void TVideoChannel::onFrameFromBroadcaster(const TFrame& frame) {
    const auto view = m_stream ? wire::readVideoFrame(frame.payload) : std::nullopt;
    if (!view)
        return;
    // Framed once as the answer every viewer gets.
    wire::MessageHeader h = frame.header;
    h.command = wire::VideoFrameRequestCode;
    h.userId = m_userId;
    h.room = static_cast<std::int16_t>(m_room->number());
    h.status = kStatusOk;
    auto answerFrame = std::make_shared<const wire::Bytes>(wire::buildFrame(h, frame.payload));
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
    const std::int32_t viewed = r.i32();
    auto stream = m_server.video().find(m_room->number(), viewed);
    if (!stream) {
        answer(wire::VideoInfoRequestCode, wire::kVideoBroadcastEnded);
        return;
    }
    m_watching = std::move(stream);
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
    auto stream = std::move(m_stream);
    m_server.video().end(stream);
    if (TParticipant* p = m_room ? m_room->find(m_userId) : nullptr)
        p->setBroadcasting(false);
    m_room->announce(wire::VideoStoppedCode, m_userId);
}

void TVideoChannel::onClosed() {
    if (m_joined)
        m_server.video().removeChannel(m_userId, *this);
    endStream();
    m_watching.reset();
    m_joined = false;
}

void TVideoChannel::end(const std::string& reason) {
    m_connection.close(reason);
}

} // namespace roomd
