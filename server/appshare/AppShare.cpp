/*
 * Keeps one room's share state and, per viewer, whether its difference frames are held back.
 * relayFrame decides per viewer from its connection's queued bytes, and addViewer marks a joiner
 * as held. Both report through askForKeyFrame whether the caller should send the sharer a
 * StartShare. A key frame passing through relayFrame releases every viewer it reaches and clears
 * the pending request.
 */
#include "server/appshare/AppShare.h"

#include "server/room/Participant.h"
#include "server/session/MainChannel.h"

namespace roomd {

wire::Bytes TAppShare::startPayload() const {
    wire::ByteWriter w(wire::ShareInfo::kSize + 1);
    m_info.write(w);
    w.u8(wire::kShareRunning); // nothing on this server pauses a share
    return w.take();
}

void TAppShare::start(std::int32_t sharer, const wire::ShareInfo& info) {
    m_sharer = sharer;
    m_info = info;
    m_held.clear();
    m_keyFrameAsked = false;
}

void TAppShare::stop() {
    m_sharer = 0;
    m_controller = 0;
    m_held.clear();
    m_keyFrameAsked = false;
}

bool TAppShare::relayFrame(const std::vector<std::unique_ptr<TParticipant>>& participants, const TSharedBytes& frame,
                           bool keyFrame) {
    bool roomAgain = false;
    for (const auto& p : participants) {
        if (p->userId() == m_sharer)
            continue;
        // operator[] creates an entry of false for a viewer not seen before, so it receives frames
        // straight away.
        bool& held = m_held[p->userId()];
        TConnection& c = p->client().connection();
        const std::size_t queued = c.queuedBytes();
        // A held viewer skips difference frames; it only votes for a new key frame once its queue
        // is down to kRoomAgainBytes.
        if (held && !keyFrame) {
            roomAgain = roomAgain || queued <= kRoomAgainBytes;
            continue;
        }
        // Example: 2.5 MiB queued plus a 600 KiB frame passes 3 MiB, so the viewer is held; an
        // empty queue takes a frame of any size.
        if (queued > 0 && queued + frame->size() > kMaxViewerFrameBytes) {
            held = true;
            continue;
        }
        p->client().send(frame);
        if (keyFrame)
            held = false;
    }
    if (keyFrame)
        m_keyFrameAsked = false;
    // askForKeyFrame runs only when some held viewer has room, so a request is not recorded
    // needlessly.
    return roomAgain && askForKeyFrame();
}

bool TAppShare::addViewer(std::int32_t userId) {
    if (userId != m_sharer)
        m_held[userId] = true;
    return askForKeyFrame();
}

// One request at a time: the key frame it brings serves every viewer waiting for one.
bool TAppShare::askForKeyFrame() {
    const auto now = std::chrono::steady_clock::now();
    // A request made under 5 s ago is not repeated; one unanswered for 5 s is asked again.
    if (m_keyFrameAsked && now - m_askedAt < kKeyFrameWait)
        return false;
    m_keyFrameAsked = true;
    m_askedAt = now;
    return true;
}

} // namespace roomd
