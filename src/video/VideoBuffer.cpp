/*
 * A mutex-guarded deque with a condition variable. add appends under the lock and wakes one taker.
 * take waits up to its timeout. wake releases a waiting take without giving it an entry.
 */
#include "video/VideoBuffer.h"

namespace video {

bool TeVideoBuffer::add(TVideoFrameEntry entry) {
    {
        std::lock_guard lock(m_lock);
        if (m_entries.size() >= m_capacity)
            return false;
        // Numbers are given only to accepted entries, so refused frames leave no gaps.
        entry.sequence = m_nextSequence++;
        m_entries.push_back(std::move(entry));
    }
    // The notify comes after the lock is released, so the woken taker does not block on it at
    // once.
    m_changed.notify_one();
    return true;
}

std::optional<TVideoFrameEntry> TeVideoBuffer::take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, timeout, [this] { return !m_entries.empty() || m_woken; });
    // A pending wake wins over waiting entries and is used up by this take.
    if (m_woken || m_entries.empty()) {
        m_woken = false;
        return std::nullopt;
    }
    TVideoFrameEntry e = std::move(m_entries.front());
    m_entries.pop_front();
    return e;
}

void TeVideoBuffer::wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_changed.notify_all();
}

void TeVideoBuffer::clear() {
    std::lock_guard lock(m_lock);
    m_entries.clear();
}

std::size_t TeVideoBuffer::size() const {
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

} // namespace video
