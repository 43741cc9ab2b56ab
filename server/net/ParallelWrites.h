#pragma once
// Writes at the end of the io loop's turn, on every core. Frames are queued to their connections as handlers
// run; once the handlers ready in this turn have run, every connection that got frames writes its queue with one
// system call. A connection that got frames from several handlers (a class entering at once, each entry
// announced to all) sends them together; a large fan-out's writes are shared by the io thread and one helper
// thread per further core.
//
// Threads: the flush runs on the io thread, which takes part and returns once every write has run. Each
// connection is written by exactly one thread, and nothing else touches the connections meanwhile, because the
// io thread (the only one running their handlers) is busy in the flush. Completions of writes that had to wait
// run on the io thread as always.

#include <asio/any_io_executor.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace roomd {

class TConnection;

/// Helper threads that share work with the io thread.
class TWriteHelpers {
public:
    /// No helpers (threads = 0) runs all work on the calling thread.
    explicit TWriteHelpers(std::size_t threads);
    ~TWriteHelpers();
    TWriteHelpers(const TWriteHelpers&) = delete;
    TWriteHelpers& operator=(const TWriteHelpers&) = delete;

    std::size_t threads() const { return m_threads.size(); }
    /// Runs work(i) for every i below n, on the calling thread and the helpers; returns once all have run. A
    /// helper that wakes late finds nothing left, so the caller never waits for a helper to be scheduled.
    void forEach(std::size_t n, const std::function<void(std::size_t)>& work);

private:
    struct TJob {
        std::size_t n = 0;
        const std::function<void(std::size_t)>* work = nullptr;
        std::atomic<std::size_t> next{0};
        /// Helpers between taking an index and finishing it.
        std::atomic<int> busy{0};
    };

    static void drain(TJob& job);
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::shared_ptr<TJob> m_job;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

/// The connections with frames queued in this turn of the io loop. Used on the io thread.
class TPendingWrites {
public:
    /// Flushes of fewer connections run on the io thread alone: waking a helper would cost more than it saves.
    static constexpr std::size_t kMinShared = 128;

    TPendingWrites(asio::any_io_executor executor, TWriteHelpers* helpers);
    TPendingWrites(const TPendingWrites&) = delete;
    TPendingWrites& operator=(const TPendingWrites&) = delete;

    /// The connection's writeQueued() runs at the end of this turn.
    void add(std::shared_ptr<TConnection> connection);

private:
    void flush();

    asio::any_io_executor m_executor;
    TWriteHelpers* m_helpers;
    std::vector<std::shared_ptr<TConnection>> m_connections;
    /// The list being flushed; the two swap, so neither allocates once grown.
    std::vector<std::shared_ptr<TConnection>> m_flushing;
    bool m_posted = false;
};

} // namespace roomd
