#pragma once
// The frames waiting to go out on one connection. Pure bookkeeping (no socket), so every drop and replacement
// can be tested on its own. Used on the connection's thread only.
//
// Three kinds of frame share the queue, in order:
//   - frames that must arrive (push): they make up the backlog that a connection's bound applies to;
//   - superseding frames (pushSuperseding): a state where only the newest matters (typing marks, pointers,
//     motions). A waiting frame with the same key is replaced where it stands, so however fast they come, each
//     key holds at most one waiting frame and the newest state still goes out in its turn;
//   - live media (pushLatest): the oldest waiting frames are dropped to keep the wait short.

#include "wire/Bytes.h"

#include <asio/buffer.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace roomd {

/// Frames queued to several connections share one buffer.
using TSharedBytes = std::shared_ptr<const wire::Bytes>;

class TSendQueue {
public:
    void push(TSharedBytes frame);
    void pushSuperseding(TSharedBytes frame, std::uint64_t key);
    /// While the frames not yet being written would pass maxWaitingBytes with this one, the oldest of them are
    /// dropped.
    void pushLatest(TSharedBytes frame, std::size_t maxWaitingBytes);

    bool empty() const { return m_entries.empty(); }
    bool writing() const { return m_inFlight > 0; }
    /// Bytes of the frames that must arrive, those being written included.
    std::size_t backlogBytes() const { return m_backlogBytes; }
    std::size_t queuedBytes() const { return m_queuedBytes; }

    /// Hands out the buffers of the next frames (at least one, then up to maxFrames while under maxBytes) and
    /// marks them as being written: they can no longer be replaced or dropped. Only when nothing is in flight.
    void startBatch(std::vector<asio::const_buffer>& out, std::size_t maxFrames, std::size_t maxBytes);
    /// The batch was written: its frames leave the queue.
    void finishBatch();
    /// Only the first `bytes` of the batch were written: the frames written whole leave the queue, and the rest
    /// of a frame cut in the middle goes first in the next batch, which must be started at once (such a frame
    /// can be neither replaced nor dropped).
    void finishWritten(std::size_t bytes);

private:
    struct TEntry {
        TSharedBytes frame;
        bool mustArrive;
    };

    void append(TSharedBytes frame, bool mustArrive);

    std::deque<TEntry> m_entries;
    /// Sequence number of m_entries.front(); entry i has m_frontSeq + i.
    std::uint64_t m_frontSeq = 0;
    std::size_t m_inFlight = 0;
    /// Bytes of the front frame that already went out.
    std::size_t m_frontWritten = 0;
    /// Superseding keys and the sequence number of their frame; stale pairs are pruned as they are met.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_keys;
    std::size_t m_queuedBytes = 0;
    std::size_t m_backlogBytes = 0;
};

} // namespace roomd
