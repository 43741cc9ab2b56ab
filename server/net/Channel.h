#pragma once
// The protocol a connection speaks once its channel marker is known (main, voice, video, later transfer).

#include "server/net/ReceiveBuffer.h"

#include <chrono>

namespace roomd {

class TChannel {
public:
    virtual ~TChannel() = default;
    /// Called once, right after the marker, on the io thread.
    virtual void start() = 0;
    /// How long the frames of a code may be, and whether they are read at all. Asked as soon as a header has
    /// arrived, before any of its payload is kept.
    virtual TFrameRule frameRule(std::uint16_t code) const = 0;
    /// Asked before a complete frame is handled: how long to wait first (zero = handle it now). While the
    /// connection waits, nothing more is read from it, so a sender above its rate is slowed down by its own
    /// TCP window rather than cut off or queued for.
    virtual std::chrono::milliseconds admit(const TFrame&) { return {}; }
    /// A complete frame, after the channel asked its connection for frames.
    virtual void onFrame(const TFrame& frame) = 0;
    /// A frame longer than its code's bound under TFrameRule::refuseLonger; its payload was thrown away.
    virtual void onRefused(const wire::MessageHeader&) {}
    /// The connection closed (by either side); called once. The channel must drop every reference others hold
    /// to it (room membership, user registry).
    virtual void onClosed() = 0;
};

} // namespace roomd
