#pragma once
// Password checks waiting for a worker: bounded, fair across addresses, held back for addresses that failed
// before, and skipped once their connection has closed.
//
// Threads: submit() and the results run on the io thread; checks run on the worker pool. A check is memory-hard
// (tens of milliseconds, 19 MiB by default), so only `workers` run at a time and the rest wait here, never in the pool.

#include "server/net/Connection.h"
#include "server/session/SignInBackoff.h"

#include <asio.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace roomd {

class TSignInQueue {
public:
    struct TLimits {
        std::size_t workers = 2;
        /// Checks waiting in all, and from one address.
        std::size_t maxWaiting = 256;
        std::size_t maxWaitingPerAddress = 8;
    };
    /// Runs on a worker: true when the password is right.
    using TCheck = std::function<bool()>;
    /// Runs on the io thread with the result, only while the connection is open.
    using TDone = std::function<void(bool passwordMatches)>;

    TSignInQueue(asio::io_context& io, asio::thread_pool& workers, TSignInBackoff& backoff, TLimits limits);

    /// Queues a check of the account's password for the connection. False when the queue or the address's
    /// share of it is full: the caller refuses the sign-in at once.
    bool submit(TConnection& connection, std::string account, TCheck check, TDone done);

private:
    struct TEntry {
        std::weak_ptr<TConnection> connection;
        std::string account;
        TCheck check;
        TDone done;
    };
    using TQueues = std::map<std::string, std::deque<TEntry>>;

    void runNext();
    /// The address whose turn comes next with a check ready now; end() when none. Drops closed connections.
    TQueues::iterator nextReady(TSignInBackoff::Clock::time_point now, TSignInBackoff::Clock::time_point& earliest);
    void start(const std::string& address, TEntry entry);

    asio::io_context& m_io;
    asio::thread_pool& m_workers;
    TSignInBackoff& m_backoff;
    const TLimits m_limits;
    TQueues m_queues;
    /// The address served last: the turn goes round the addresses in order from there.
    std::string m_lastServed;
    std::size_t m_waiting = 0;
    std::size_t m_running = 0;
    asio::steady_timer m_retry;
    bool m_retryArmed = false;
};

} // namespace roomd
