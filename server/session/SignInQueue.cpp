/*
 * Holds password checks in one queue per address and hands them to the worker pool at most
 * `workers` at a time, taking the addresses in turn after the one served last. An address's first
 * entry waits while the backoff's readyAt lies in the future, and one timer wakes the queue when
 * the earliest such delay ends. Each result comes back to the io thread, is recorded in the
 * backoff and reaches done only while the connection is open; every finished check frees a slot
 * that runNext fills again.
 */
#include "server/session/SignInQueue.h"

namespace roomd {

TSignInQueue::TSignInQueue(asio::io_context& io, asio::thread_pool& workers, TSignInBackoff& backoff, TLimits limits)
    : m_io(io), m_workers(workers), m_backoff(backoff), m_limits(limits), m_retry(io) {}

bool TSignInQueue::submit(TConnection& connection, std::string account, TCheck check, TDone done) {
    // operator[] makes an empty queue for a new address; the refusal below erases it again, so
    // refused addresses leave no entry behind.
    auto& queue = m_queues[connection.address()];
    if (m_waiting >= m_limits.maxWaiting || queue.size() >= m_limits.maxWaitingPerAddress) {
        if (queue.empty())
            m_queues.erase(connection.address());
        return false;
    }
    // Only a weak reference is kept, so a waiting check does not keep its connection alive.
    queue.push_back({connection.weak_from_this(), std::move(account), std::move(check), std::move(done)});
    ++m_waiting;
    runNext();
    return true;
}

TSignInQueue::TQueues::iterator TSignInQueue::nextReady(TSignInBackoff::Clock::time_point now,
                                                        TSignInBackoff::Clock::time_point& earliest) {
    earliest = TSignInBackoff::Clock::time_point::max();
    // Starts after the last served address: with "a", "b", "c" and "a" served last, the order is
    // b, c, a.
    auto it = m_queues.upper_bound(m_lastServed);
    for (std::size_t visited = 0, n = m_queues.size(); visited < n; ++visited) {
        if (it == m_queues.end())
            it = m_queues.begin();
        auto& queue = it->second;
        // Entries whose connection has closed are dropped from the front and counted out of
        // m_waiting.
        while (!queue.empty()) {
            const auto c = queue.front().connection.lock();
            if (c && c->isOpen())
                break;
            queue.pop_front();
            --m_waiting;
        }
        if (queue.empty()) {
            it = m_queues.erase(it);
            continue;
        }
        // Only the front entry is checked, so later entries of the same address wait behind it.
        const auto readyAt = m_backoff.readyAt(it->first, queue.front().account);
        if (readyAt <= now)
            return it;
        // Stays at max when nothing is left waiting, which runNext reads as no timer needed.
        earliest = std::min(earliest, readyAt);
        ++it;
    }
    return m_queues.end();
}

void TSignInQueue::runNext() {
    const auto now = TSignInBackoff::Clock::now();
    while (m_running < m_limits.workers) {
        TSignInBackoff::Clock::time_point earliest;
        const auto it = nextReady(now, earliest);
        if (it == m_queues.end()) {
            // Everything left waits for its address's delay: come back when the first one is due.
            if (earliest != TSignInBackoff::Clock::time_point::max() && !m_retryArmed) {
                // Only one timer runs at a time; its handler calls runNext, which arms another if
                // something still waits.
                m_retryArmed = true;
                m_retry.expires_at(earliest);
                m_retry.async_wait([this](const asio::error_code& ec) {
                    m_retryArmed = false;
                    if (!ec)
                        runNext();
                });
            }
            return;
        }
        m_lastServed = it->first;
        TEntry entry = std::move(it->second.front());
        it->second.pop_front();
        --m_waiting;
        // Copied before the erase below destroys the key.
        const std::string address = it->first;
        if (it->second.empty())
            m_queues.erase(it);
        start(address, std::move(entry));
    }
}

void TSignInQueue::start(const std::string& address, TEntry entry) {
    // Counted before posting, so the loop in runNext already sees this slot as taken.
    ++m_running;
    auto shared = std::make_shared<TEntry>(std::move(entry));
    // Both handlers capture this, so the queue must outlive every check it has started.
    asio::post(m_workers, [this, address, shared] {
        const bool matches = shared->check();
        // Drops the check's function object on the worker, before the result goes back.
        shared->check = nullptr;
        asio::post(m_io, [this, address, shared, matches] {
            --m_running;
            // The result is recorded even when the connection has closed meanwhile.
            if (matches)
                m_backoff.succeeded(address, shared->account);
            else
                m_backoff.failed(address, shared->account, TSignInBackoff::Clock::now());
            const auto c = shared->connection.lock();
            if (c && c->isOpen())
                shared->done(matches);
            // The finished check freed a slot for the next one.
            runNext();
        });
    });
}

} // namespace roomd
