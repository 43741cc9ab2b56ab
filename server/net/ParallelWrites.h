#pragma once
// Fan-out on every core: a room's frame going to many members has its writes started by the io thread and
// helper threads together. The frame is encoded once and queued to every member on the io thread as always;
// only the writes themselves (the system calls, the bulk of a fan-out's cost) are spread.
//
// Threads: a TParallelWrites scope is opened on the io thread. While it is open, a connection that would start
// a write registers with it instead; when it closes, every registered connection's write is started by exactly
// one thread, and the scope returns once all have started, so nothing else touches those connections
// meanwhile. Completions run on the io thread as always.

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

/// Collects the writes a fan-out starts and starts them on every core when it closes. Only the outermost scope
/// on the thread collects, and only for audiences of kMinAudience or more.
class TParallelWrites {
public:
    static constexpr std::size_t kMinAudience = 128;

    TParallelWrites(TWriteHelpers* helpers, std::size_t audience);
    ~TParallelWrites();
    TParallelWrites(const TParallelWrites&) = delete;
    TParallelWrites& operator=(const TParallelWrites&) = delete;

    /// The scope collecting on this thread, if any.
    static TParallelWrites* current();
    void add(std::shared_ptr<TConnection> connection);

private:
    TWriteHelpers* m_helpers = nullptr;
    std::vector<std::shared_ptr<TConnection>> m_connections;
};

} // namespace roomd
