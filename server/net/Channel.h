#pragma once
// The protocol a connection speaks once its channel marker is known (main, later voice, video, transfer).

#include "server/net/ReceiveBuffer.h"

namespace roomd {

class TChannel {
public:
    virtual ~TChannel() = default;
    /// Called once, right after the marker, on the io thread.
    virtual void start() = 0;
    /// A complete frame, after the channel asked its connection for frames.
    virtual void onFrame(const TFrame& frame) = 0;
    /// The connection closed (by either side); called once. The channel must drop every reference others hold
    /// to it (room membership, user registry).
    virtual void onClosed() = 0;
};

} // namespace roomd
