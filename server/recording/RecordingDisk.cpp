/*
 * Runs one writer thread that drains a mutex-guarded job queue filled by open, append and finish.
 * A job with a frame writes a record. A frameless job writes only the header (endedUtc -1) or
 * finishes the file. run takes the whole queue, writes it without the lock, then rewrites the
 * header of each file that got records. Record bytes are counted when pushed and subtracted after
 * their batch; that count is what bounds memory. flush waits for the queue to empty and the batch
 * to be counted off.
 */
#include "server/recording/RecordingDisk.h"

#include "server/Log.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace roomd {

// One file being written. Everything but the descriptor's creation happens on the disk thread.
class TRecordingDisk::TFile {
public:
    // The copied header is reset to describe an empty file: it ends at the header size and holds
    // no records, so appends start right after it.
    TFile(int fd, std::filesystem::path path, const wire::RecordingHeader& header)
        : m_fd(fd), m_path(std::move(path)), m_header(header) {
        m_header.setEndOffset(static_cast<std::int32_t>(wire::kRecordingHeaderSize));
        m_header.setRecordCount(0);
    }
    ~TFile() { close(); }

    void writeHeader() {
        // Written at offset 0 with pwrite, so it never moves the append position, which comes from
        // the header's end offset. m_headerStale is cleared even on failure; headerStale() already
        // hides a failed file.
        if (!m_failed && ::pwrite(m_fd, m_header.raw().data(), m_header.raw().size(), 0) != ssize_t(m_header.kSize))
            fail("cannot write the header");
        m_headerStale = false;
    }
    void append(const std::array<std::uint8_t, wire::MessageHeader::kSize>& header,
                std::span<const std::uint8_t> payload) {
        if (m_failed)
            return;
        // The sum is taken in 64 bits so it cannot wrap before it is compared with INT32_MAX.
        const std::int64_t end = std::int64_t(m_header.endOffset()) + std::int64_t(header.size() + payload.size());
        // The header counts in 32 bits: a recording stops growing before it could no longer say where it ends.
        if (end > INT32_MAX) {
            fail("the recording reached its largest size");
            return;
        }
        iovec parts[2] = {{const_cast<std::uint8_t*>(header.data()), header.size()},
                          {const_cast<std::uint8_t*>(payload.data()), payload.size()}};
        const ssize_t want = ssize_t(header.size() + payload.size());
        // Header and payload go out in one positioned write at the current end. The end offset and
        // the count advance only after the full size was written, so a short write leaves the
        // header pointing before the partial record.
        if (::pwritev(m_fd, parts, 2, m_header.endOffset()) != want) {
            fail("cannot write a record");
            return;
        }
        m_header.setEndOffset(static_cast<std::int32_t>(end));
        m_header.setRecordCount(m_header.recordCount() + 1);
        m_headerStale = true;
    }
    // Its header write clears m_headerStale, so run() does not write the header again for this
    // batch.
    void finish(double endedUtc) {
        m_header.setEndedUtc(endedUtc);
        writeHeader();
        close();
        logLine("recording %s finished: %u records, %d bytes", m_path.filename().c_str(), m_header.recordCount(),
                m_header.endOffset());
    }
    bool headerStale() const { return m_headerStale && !m_failed; }

private:
    // Once a file has failed, append and writeHeader do nothing, but finish still closes the
    // descriptor.
    void fail(const char* what) {
        logLine("recording %s: %s: %s", m_path.filename().c_str(), what, std::strerror(errno));
        m_failed = true;
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    std::filesystem::path m_path;
    wire::RecordingHeader m_header;
    bool m_failed = false;
    bool m_headerStale = true;
};

TRecordingDisk::TRecordingDisk(std::size_t maxQueuedBytes)
    : m_maxQueuedBytes(maxQueuedBytes), m_thread([this] { run(); }) {}

TRecordingDisk::~TRecordingDisk() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // run() returns only when the queue is empty, so jobs pushed before destruction are written
    // before join returns.
    m_thread.join();
}

std::shared_ptr<TRecordingDisk::TFile> TRecordingDisk::open(const std::filesystem::path& path,
                                                            const wire::RecordingHeader& header) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    auto file = std::make_shared<TFile>(fd, path, header);
    // This byte count is never added: a job without a frame is never dropped and adds nothing to
    // m_queuedBytes.
    push({file, {}, nullptr, -1}, wire::kRecordingHeaderSize);
    return file;
}

void TRecordingDisk::append(const std::shared_ptr<TFile>& file, const TSharedBytes& frame, double sentAt) {
    // A frame shorter than a message header has no payload to record and is skipped without a log.
    if (frame->size() < wire::MessageHeader::kSize)
        return;
    // The header copy is restamped on the io thread. The job keeps the shared frame alive until
    // its payload is written.
    push({file, wire::restampedHeader(*frame, sentAt), frame, 0}, frame->size());
}

void TRecordingDisk::finish(const std::shared_ptr<TFile>& file, double endedUtc) {
    push({file, {}, nullptr, endedUtc}, 0);
}

void TRecordingDisk::flush() {
    std::unique_lock lock(m_mutex);
    // Returns once the queue is empty and no batch sits between being taken and being counted off.
    // Jobs pushed during the wait extend it.
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void TRecordingDisk::push(TJob job, std::size_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        // Only records are ever dropped: the header and the end of a file always get through.
        if (job.frame && m_queuedBytes + bytes > m_maxQueuedBytes) {
            // Logs the first drop and every thousandth after it, with the count after the
            // increment: 1, 1001, 2001.
            if (m_dropped++ % 1000 == 0)
                logLine("recording disk is behind: %zu records dropped", m_dropped);
            return;
        }
        m_queuedBytes += job.frame ? bytes : 0;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void TRecordingDisk::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        // Taking the whole queue lets producers keep pushing while this batch is written unlocked.
        // m_busy tells flush the batch is still pending.
        std::deque<TJob> batch;
        batch.swap(m_jobs);
        m_busy = true;
        lock.unlock();
        std::vector<std::shared_ptr<TFile>> touched;
        for (TJob& job : batch) {
            write(job);
            // Only consecutive repeats are skipped, so a file can appear twice. The second rewrite
            // does nothing because writeHeader clears the stale flag.
            if (job.frame && (touched.empty() || touched.back() != job.file))
                touched.push_back(job.file);
        }
        for (const auto& file : touched)
            if (file->headerStale())
                file->writeHeader();
        lock.lock();
        for (const TJob& job : batch)
            m_queuedBytes -= job.frame ? job.frame->size() : 0;
        m_busy = false;
        m_idle.notify_all();
    }
}

void TRecordingDisk::write(TJob& job) {
    if (job.frame)
        job.file->append(job.header, std::span(*job.frame).subspan(wire::MessageHeader::kSize));
    else if (job.endedUtc < 0)
        job.file->writeHeader();
    else
        job.file->finish(job.endedUtc);
}

} // namespace roomd
