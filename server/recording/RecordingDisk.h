#pragma once
// The thread that writes every recording file of the server, so a slow disk never holds up the io thread. Records
// reach it through a bounded queue; after each batch it brings the headers of the files it wrote up to date
// (EndOffset and RecordCount), so a recording cut short by a crash still says where its complete records end.
//
// Threads: open(), append() and finish() on the io thread; everything that touches a file on the disk thread.

#include "server/net/Connection.h"
#include "wire/RecordingFile.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace roomd {

class TRecordingDisk {
public:
    /// Queued bytes beyond which further records are dropped (and logged) rather than kept in memory.
    static constexpr std::size_t kDefaultMaxQueuedBytes = 64 * 1024 * 1024;

    explicit TRecordingDisk(std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes);
    /// Writes what is queued, closes every file and ends the thread.
    ~TRecordingDisk();
    TRecordingDisk(const TRecordingDisk&) = delete;
    TRecordingDisk& operator=(const TRecordingDisk&) = delete;

    class TFile;
    /// Creates the file (never over an existing one) and queues its header. Throws std::runtime_error when the
    /// file cannot be created.
    std::shared_ptr<TFile> open(const std::filesystem::path& path, const wire::RecordingHeader& header);
    /// One record: a relayed frame (header and payload) whose sentAt becomes sentAt.
    void append(const std::shared_ptr<TFile>& file, const TSharedBytes& frame, double sentAt);
    /// The last record is queued: the end time goes into the header and the file is closed.
    void finish(const std::shared_ptr<TFile>& file, double endedUtc);
    /// Waits until everything queued so far is on disk (tests, shutdown).
    void flush();

private:
    struct TJob {
        std::shared_ptr<TFile> file;
        std::array<std::uint8_t, wire::MessageHeader::kSize> header{};
        TSharedBytes frame; ///< null for the job that finishes the file
        double endedUtc = 0;
    };

    void push(TJob job, std::size_t bytes);
    void run();
    void write(TJob& job);

    const std::size_t m_maxQueuedBytes;
    std::mutex m_mutex; ///< guards every member below
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<TJob> m_jobs;
    std::size_t m_queuedBytes = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::size_t m_dropped = 0;
    std::thread m_thread;
};

} // namespace roomd
