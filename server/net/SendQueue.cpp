/*
 * Keeps outgoing frames in order with two byte counts: m_queuedBytes for all of them,
 * m_backlogBytes for those that must arrive. The first m_inFlight entries belong to the write
 * under way, set by startBatch. finishWritten removes what the kernel took and tracks a partly
 * written front in m_frontWritten. m_frontSeq numbers the front entry, so superseding keys can
 * locate their waiting entry.
 */
#include "server/net/SendQueue.h"

#include <algorithm>

namespace roomd {

void TSendQueue::append(TSharedBytes frame, bool mustArrive) {
    m_queuedBytes += frame->size();
    if (mustArrive)
        m_backlogBytes += frame->size();
    m_entries.push_back({std::move(frame), mustArrive});
}

void TSendQueue::push(TSharedBytes frame) {
    append(std::move(frame), true);
}

void TSendQueue::pushSuperseding(TSharedBytes frame, std::uint64_t key) {
    // Keys of entries already in flight are dropped, because such a frame can no longer be
    // replaced. Example: with m_frontSeq 5 and two entries in flight, the first waiting entry is
    // sequence 7.
    const std::uint64_t firstWaiting = m_frontSeq + m_inFlight;
    std::erase_if(m_keys, [&](const auto& k) { return k.second < firstWaiting; });
    const auto found = std::find_if(m_keys.begin(), m_keys.end(), [&](const auto& k) { return k.first == key; });
    if (found != m_keys.end()) {
        // Replaced in place, so the frame keeps its position; such entries never must arrive, so
        // the backlog count is untouched.
        TEntry& waiting = m_entries[found->second - m_frontSeq];
        m_queuedBytes = m_queuedBytes - waiting.frame->size() + frame->size();
        waiting.frame = std::move(frame);
        return;
    }
    m_keys.emplace_back(key, m_frontSeq + m_entries.size());
    append(std::move(frame), false);
}

void TSendQueue::pushLatest(TSharedBytes frame, std::size_t maxWaitingBytes) {
    std::size_t waiting = 0;
    // Only entries behind those in flight are counted and may be dropped, must-arrive ones
    // included, whose bytes also leave the backlog.
    for (std::size_t i = m_inFlight; i < m_entries.size(); ++i)
        waiting += m_entries[i].frame->size();
    auto oldest = m_entries.begin() + static_cast<std::ptrdiff_t>(m_inFlight);
    while (oldest != m_entries.end() && waiting + frame->size() > maxWaitingBytes) {
        const std::size_t bytes = oldest->frame->size();
        waiting -= bytes;
        m_queuedBytes -= bytes;
        if (oldest->mustArrive)
            m_backlogBytes -= bytes;
        oldest = m_entries.erase(oldest);
        // Positions behind the erased frame moved: no key may point into them any more.
        m_keys.clear();
    }
    append(std::move(frame), false);
}

void TSendQueue::startBatch(std::vector<asio::const_buffer>& out, std::size_t maxFrames, std::size_t maxBytes) {
    out.clear();
    std::size_t bytes = 0;
    for (const auto& e : m_entries) {
        if (!out.empty() && (out.size() == maxFrames || bytes >= maxBytes))
            break;
        // At least one frame always goes into a batch, however large. The first buffer starts past
        // what an earlier partial write already took.
        out.push_back(asio::buffer(*e.frame) + (out.empty() ? m_frontWritten : 0));
        bytes += out.back().size();
    }
    m_inFlight = out.size();
}

void TSendQueue::finishBatch() {
    // Passes the whole queue's size, which covers every entry in flight, so the loop removes
    // exactly the batch.
    finishWritten(m_queuedBytes);
}

void TSendQueue::finishWritten(std::size_t bytes) {
    while (m_inFlight > 0) {
        const TEntry& e = m_entries.front();
        const std::size_t rest = e.frame->size() - m_frontWritten;
        const std::size_t taken = std::min(rest, bytes);
        bytes -= taken;
        m_queuedBytes -= taken;
        if (e.mustArrive)
            m_backlogBytes -= taken;
        // Example: a 100-byte front with 40 already written and 30 taken leaves m_frontWritten at
        // 70, and the loop stops.
        if (taken < rest) {
            m_frontWritten += taken;
            break;
        }
        m_frontWritten = 0;
        m_entries.pop_front();
        ++m_frontSeq;
        --m_inFlight;
    }
    // In-flight entries the write did not reach stay queued and are offered again by the next
    // batch.
    m_inFlight = 0;
}

} // namespace roomd
