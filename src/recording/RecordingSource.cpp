/*
 * Wraps a read-only file descriptor with a byte count that bounds every read, and a condition
 * variable that lets readers sleep until that count grows. open() accepts only regular files and
 * starts the count at the file size, or at 0 for a streamed file. setAvailable raises the count
 * and wakes waiters; interrupt wakes them without any change, so a stopping thread leaves its
 * wait.
 */
#include "recording/RecordingSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace recording {

std::shared_ptr<TRecordingSource> TRecordingSource::open(const QString& path, bool streamed) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // A descriptor that is not a regular file is closed here, since no object will own it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it and the raw new is wrapped
    // directly.
    return std::shared_ptr<TRecordingSource>(new TRecordingSource(fd, path, streamed, streamed ? 0 : st.st_size));
}

TRecordingSource::TRecordingSource(int fd, QString path, bool streamed, std::int64_t available)
    : m_fd(fd), m_path(std::move(path)), m_streamed(streamed), m_available(available) {}

TRecordingSource::~TRecordingSource() {
    ::close(m_fd);
}

std::int64_t TRecordingSource::available() const {
    std::lock_guard lock(m_lock);
    return m_available;
}

void TRecordingSource::setAvailable(std::int64_t bytes) {
    {
        std::lock_guard lock(m_lock);
        m_available = bytes;
    }
    m_grew.notify_all();
}

bool TRecordingSource::readAt(std::int64_t offset, void* destination, std::size_t n) const {
    // Bounded by the reported count, not the file size, so bytes of a streamed file already on
    // disk stay unread until the link reader reports them.
    if (offset < 0 || offset + std::int64_t(n) > available())
        return false;
    auto* out = static_cast<char*>(destination);
    while (n > 0) {
        const ssize_t got = ::pread(m_fd, out, n, off_t(offset));
        // An interrupted pread is retried; a result of 0 means the file ended before n bytes and
        // is a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        n -= std::size_t(got);
    }
    return true;
}

bool TRecordingSource::waitForMore(std::int64_t than, int timeoutMs) const {
    std::unique_lock lock(m_lock);
    // Compares a counter rather than testing a flag, so every waiter present at interrupt() wakes
    // while later waits are unaffected.
    const std::uint64_t interrupts = m_interrupts;
    m_grew.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return m_available > than || m_interrupts != interrupts; });
    // The answer depends only on the bytes, so a timeout or an interrupt returns false unless the
    // count grew as well.
    return m_available > than;
}

void TRecordingSource::interrupt() {
    {
        std::lock_guard lock(m_lock);
        ++m_interrupts;
    }
    m_grew.notify_all();
}

} // namespace recording
