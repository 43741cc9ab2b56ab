#pragma once
// The screen share of one room: who shares what, who has control, and for each viewer whether it still holds
// an unbroken run of frames. A viewer's frames wait in its connection's queue; when that queue is full the
// viewer's frames are held back, and since a difference frame means nothing without the one before it, every
// later difference frame is held back too until a key frame gets through. Once the queue has room again the
// sharer is asked for a key frame (a StartShare makes its client restart at frame 0). A slow viewer therefore
// costs the room nothing but its own frames, is never disconnected for it, and never holds more than a few
// megabytes of frames. Used on the io thread only.

#include "server/net/Connection.h"
#include "wire/ShareRecords.h"

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace roomd {

class TParticipant;
class TRoom;

/// Sends the room's sharer a StartShare, which makes its client restart with a key frame; nothing when nobody
/// shares.
void askSharerForKeyFrame(TRoom& room);

class TAppShare {
public:
    /// Frames are queued to a viewer while its queue stays below this (one frame always goes to an empty queue).
    static constexpr std::size_t kMaxViewerFrameBytes = 3 * 1024 * 1024;
    /// A viewer whose frames were held back asks for a key frame once its queue is down to this.
    static constexpr std::size_t kRoomAgainBytes = 1024 * 1024;
    /// A key frame asked for and not seen by then is asked for again.
    static constexpr std::chrono::seconds kKeyFrameWait{5};

    bool running() const { return m_sharer != 0; }
    std::int32_t sharer() const { return m_sharer; }
    std::int32_t controller() const { return m_controller; }
    /// The relayed StartShare payload: the record and the state byte.
    wire::Bytes startPayload() const;

    /// A share starts or restarts: every viewer gets the StartShare, so the next frame is a key frame for all.
    void start(std::int32_t sharer, const wire::ShareInfo& info);
    /// The share ends; control ends with it.
    void stop();
    void setController(std::int32_t userId) { m_controller = userId; }

    /// Queues one of the sharer's frames to every other participant as far as each one's queue allows. True
    /// when the sharer should now be asked for a key frame.
    bool relayFrame(const std::vector<std::unique_ptr<TParticipant>>& participants, const TSharedBytes& frame,
                    bool keyFrame);
    /// A participant that joins a running share waits for a key frame. True when the sharer should be asked.
    bool addViewer(std::int32_t userId);
    /// A participant left the room.
    void forget(std::int32_t userId) { m_held.erase(userId); }

private:
    bool askForKeyFrame();

    std::int32_t m_sharer = 0;
    std::int32_t m_controller = 0;
    wire::ShareInfo m_info;
    /// Viewers whose difference frames are held back until a key frame reaches them.
    std::map<std::int32_t, bool> m_held;
    bool m_keyFrameAsked = false;
    std::chrono::steady_clock::time_point m_askedAt{};
};

} // namespace roomd
