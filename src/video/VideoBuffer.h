#pragma once
// TeVideoBuffer: the broadcaster's frame queue between the capture callback (add, main thread) and the writer
// (take, its own thread). Its capacity is 1: a frame compressed while the previous one still waits is refused
// and dropped, so the connection never carries stale frames.

#include "wire/Bytes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace video {

/// One compressed frame waiting to be sent.
struct TVideoFrameEntry {
    bool keyFrame = false;
    wire::Bytes data;
    std::int32_t sequence = 0; ///< given by the queue: 0, 1, 2 ... per broadcast
};

class TeVideoBuffer {
public:
    explicit TeVideoBuffer(std::size_t capacity) : m_capacity(capacity) {}

    /// Appends the entry with the next sequence number; false (the entry is dropped) when the queue is full.
    bool add(TVideoFrameEntry entry);
    /// The oldest entry, waiting up to timeout for one; returns early (empty) after wake().
    std::optional<TVideoFrameEntry> take(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    /// Releases a waiting take() at once (the writer is being stopped).
    void wake();
    void clear();
    std::size_t size() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_changed;
    std::deque<TVideoFrameEntry> m_entries;
    std::int32_t m_nextSequence = 0;
    bool m_woken = false;
};

} // namespace video
