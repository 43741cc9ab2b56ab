/*
 * Sender threads bracket each message with lock(), append() and unlock(); the worker thread's
 * loop() swaps the whole queue out under that lock and hands it to send(). send() writes the batch
 * in pieces of a tenth of the current rate limit, each taking at least 100 ms. terminate() wakes
 * the loop and joins it, and purgeCommand() filters the queue under the same lock.
 */
#include "protocol/WriterThread.h"

#include "net/TcpClient.h"
#include "wire/MessageHeader.h"

#include <chrono>
#include <cmath>

namespace protocol {

namespace {
constexpr auto kPiecePeriod = std::chrono::milliseconds(100);
constexpr auto kIdleWait = std::chrono::milliseconds(1000);
} // namespace

// Example: 100000 B/s gives 20000 - 3072 = 16928, while 20000 B/s gives 4000 - 3072 = 928, which
// is raised to the floor of 2048.
int rateLimitForSpeed(int speedBytesPerSec) {
    const int limit = static_cast<int>(std::lround(speedBytesPerSec / 5.0)) - 3072;
    return std::max(limit, 2048);
}

TVCRWriterThread::TVCRWriterThread(net::TcpClient& connection, int rateLimitBytesPerSec,
                                   std::function<void()> onWriteFailed)
    : m_connection(connection), m_onWriteFailed(std::move(onWriteFailed)), m_rateLimit(rateLimitBytesPerSec) {}

TVCRWriterThread::~TVCRWriterThread() {
    terminate();
}

void TVCRWriterThread::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
}

void TVCRWriterThread::terminate() {
    m_terminated = true;
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        m_wakeUp = true;
    }
    m_wakeUpCv.notify_all();
    // A thread cannot join itself, so a terminate() reached on the writer thread (for instance
    // through onWriteFailed) only sets the flag and lets the loop end.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// The caller must already hold m_queueLock through lock(); this method takes no lock itself.
void TVCRWriterThread::append(const void* bytes, std::size_t count) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    m_queue.insert(m_queue.end(), b, b + count);
    m_wakeUp = true;
    m_wakeUpCv.notify_one();
}

void TVCRWriterThread::purgeCommand(std::uint16_t command) {
    std::lock_guard<std::mutex> g(m_queueLock);
    wire::Bytes kept;
    kept.reserve(m_queue.size());
    std::size_t pos = 0;
    while (pos + wire::MessageHeader::kSize <= m_queue.size()) {
        const auto header = wire::MessageHeader::parse(std::span(m_queue).subspan(pos));
        // A negative length counts as no payload, and end is clamped to the queue size, so a frame
        // cut short at the queue's tail is still copied or dropped as one piece.
        const std::size_t frameSize = wire::MessageHeader::kSize + std::max(header.length, 0);
        const std::size_t end = std::min(pos + frameSize, m_queue.size());
        if (header.command != command)
            kept.insert(kept.end(), m_queue.begin() + pos, m_queue.begin() + end);
        pos = end;
    }
    m_queue.swap(kept);
}

std::int64_t TVCRWriterThread::queuedBytes() {
    std::lock_guard<std::mutex> g(m_queueLock);
    return static_cast<std::int64_t>(m_queue.size());
}

void TVCRWriterThread::setRateLimit(int bytesPerSec) {
    std::lock_guard<std::mutex> g(m_rateLock);
    m_rateLimit = bytesPerSec;
}

int TVCRWriterThread::rateLimit() {
    std::lock_guard<std::mutex> g(m_rateLock);
    return m_rateLimit;
}

void TVCRWriterThread::loop() {
    wire::Bytes batch;
    while (!m_terminated) {
        {
            std::unique_lock<std::mutex> g(m_queueLock);
            // On the one-second time-out the loop goes round again, so a set m_terminated is
            // noticed even without a wake-up.
            if (!m_wakeUpCv.wait_for(g, kIdleWait, [this] { return m_wakeUp; }))
                continue;
            // Taking the queue and clearing the event under one lock: a later append sets it again.
            batch.clear();
            batch.swap(m_queue);
            m_wakeUp = false;
        }
        // A batch taken after terminate() has set the flag is dropped unsent.
        if (m_terminated)
            break;
        if (!batch.empty() && m_connection.connected())
            send(batch);
    }
}

void TVCRWriterThread::send(const wire::Bytes& batch) {
    auto write = [&](std::size_t pos, std::size_t n) {
        try {
            m_connection.writeAll(batch.data() + pos, n);
        } catch (const net::NetError&) {
            if (m_onWriteFailed)
                m_onWriteFailed();
        } catch (...) {
            // Anything else during a send is swallowed; the loop goes on.
        }
    };
    // Example: a limit of 16928 gives pieces of 1692 bytes, at most ten per second, so 16920 B/s.
    // A limit below 10 gives no pacing, and the batch goes out in one write.
    const int chunk = rateLimit() / 10;
    if (chunk < 1) {
        write(0, batch.size());
        return;
    }
    // Stops early once the socket is gone: the rest of the batch has nowhere to go.
    for (std::size_t pos = 0; pos < batch.size() && !m_terminated && m_connection.connected(); pos += chunk) {
        const auto started = std::chrono::steady_clock::now();
        write(pos, std::min<std::size_t>(chunk, batch.size() - pos));
        const auto spent = std::chrono::steady_clock::now() - started;
        if (spent < kPiecePeriod)
            std::this_thread::sleep_for(kPiecePeriod - spent);
    }
}

} // namespace protocol
