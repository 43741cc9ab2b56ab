#pragma once
// TVCRWriterThread: the only way out on the main connection. Senders append whole frames under the queue
// lock; the thread sends what is queued in pieces of a tenth of the rate limit, each piece taking at least
// 100 ms, so the outgoing rate never exceeds the limit however large the frames are.
//
// Locks: queueLock guards the queue (a sender holds it for the whole of one message, so frames never
// interleave); rateLock guards the rate limit (the main thread changes it while the thread sends).

#include "wire/Bytes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace net {
class TcpClient;
}

namespace protocol {

class TVCRWriterThread {
public:
    /// onWriteFailed runs on the writer thread after a piece could not be written.
    TVCRWriterThread(net::TcpClient& connection, int rateLimitBytesPerSec, std::function<void()> onWriteFailed);
    ~TVCRWriterThread(); ///< terminates and waits

    TVCRWriterThread(const TVCRWriterThread&) = delete;
    TVCRWriterThread& operator=(const TVCRWriterThread&) = delete;

    void start();
    /// Ends the loop and waits for the thread. Bytes still queued are dropped.
    void terminate();

    /// One bracket per message: lock(); append(...) for each part; unlock().
    void lock() { m_queueLock.lock(); }
    void append(const void* bytes, std::size_t count);
    void append(std::span<const std::uint8_t> bytes) { append(bytes.data(), bytes.size()); }
    void unlock() { m_queueLock.unlock(); }

    /// Removes every queued frame whose command matches (stale screen frames).
    void purgeCommand(std::uint16_t command);
    std::int64_t queuedBytes();

    void setRateLimit(int bytesPerSec);
    int rateLimit();

private:
    void loop();
    void send(const wire::Bytes& batch);

    net::TcpClient& m_connection;
    std::function<void()> m_onWriteFailed;

    std::mutex m_queueLock;
    wire::Bytes m_queue;
    std::condition_variable_any m_wakeUpCv;
    bool m_wakeUp = false; ///< the manual-reset event: set by append, cleared when the queue is taken

    std::mutex m_rateLock;
    int m_rateLimit;

    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

/// The outgoing limit for a connection speed: round(speed / 5) - 3072, at least 2048.
int rateLimitForSpeed(int speedBytesPerSec);

} // namespace protocol
