#pragma once
// TSearchIndex: the texts of a recording that a viewer looks for (chat lines, notes, board titles, text objects,
// slide titles), each with the record it came with and the recording's clock there. A thread of its own reads the
// records as far as they are available and waits for more, so the search works over what has arrived of a
// recording still being fetched. The subsystems name the texts of their frames (protocol/PlaybackSupport.h).
//
// Threads: the index is built on its own thread; search() may be called from any thread.

#include "protocol/PlaybackSupport.h"
#include "recording/RecordReader.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace recording {

struct TSearchHit {
    std::uint32_t index = 0; ///< the record to seek to
    QString clock;           ///< the recording's clock there ("0:12:05")
    protocol::SearchText::Kind kind = protocol::SearchText::Kind::ChatLine;
    QString text;
};

class TSearchIndex {
public:
    using TReaders = std::map<std::uint16_t, protocol::SearchTextReader>;
    /// Hits a search returns at most.
    static constexpr std::size_t kMaxHits = 500;

    TSearchIndex(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header, TReaders readers);
    /// Ends the thread and waits for it.
    ~TSearchIndex();

    /// The hits whose text holds every word of the query (case-insensitive), in record order.
    std::vector<TSearchHit> search(const QString& query) const;
    /// Records read so far, and whether the whole recording has been read.
    std::uint32_t recordsRead() const { return m_read; }
    bool complete() const { return m_complete; }

private:
    void run();

    std::shared_ptr<TRecordingSource> m_source;
    TRecordReader m_reader;
    const TReaders m_readers;
    mutable std::mutex m_lock; ///< guards m_hits
    std::vector<TSearchHit> m_hits;
    std::atomic<std::uint32_t> m_read{0};
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace recording
