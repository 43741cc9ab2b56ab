#pragma once
// TRecordingSource: a recording file opened for reading, and how much of it may be read. For a file on disk that
// is its size from the start; for a recording still arriving from a link (a ".tm7" in the temporary folder) the
// link reader raises it as the bytes are written, and readers wait for it.
//
// Threads: any. The available size is under its own lock; reads are positional, so the player thread, the search
// index and the link reader share one source without sharing a file position.

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace recording {

class TRecordingSource {
public:
    /// Opens the file for reading, sharing it with a writer; null when it cannot be opened. A file on disk is
    /// available whole; a streamed one from 0.
    static std::shared_ptr<TRecordingSource> open(const QString& path, bool streamed);
    ~TRecordingSource();
    TRecordingSource(const TRecordingSource&) = delete;
    TRecordingSource& operator=(const TRecordingSource&) = delete;

    const QString& path() const { return m_path; }
    bool streamed() const { return m_streamed; }

    std::int64_t available() const;
    /// The link reader's progress; waiters wake.
    void setAvailable(std::int64_t bytes);
    /// Reads n bytes at offset when they are all available; false otherwise (nothing is read).
    bool readAt(std::int64_t offset, void* destination, std::size_t n) const;
    /// Waits until more than `than` bytes are available or the time is up; true when they are.
    bool waitForMore(std::int64_t than, int timeoutMs) const;
    /// Any thread: wakes every waiter at once (a reader that is being stopped).
    void interrupt();

private:
    TRecordingSource(int fd, QString path, bool streamed, std::int64_t available);

    const int m_fd;
    const QString m_path;
    const bool m_streamed;
    mutable std::mutex m_lock; ///< guards m_available and m_interrupts
    mutable std::condition_variable m_grew;
    std::int64_t m_available;
    std::uint64_t m_interrupts = 0;
};

} // namespace recording
