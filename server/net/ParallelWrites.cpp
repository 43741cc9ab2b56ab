#include "server/net/ParallelWrites.h"

#include "server/net/Connection.h"

namespace roomd {

namespace {
thread_local TParallelWrites* t_current = nullptr;
} // namespace

TWriteHelpers::TWriteHelpers(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

TWriteHelpers::~TWriteHelpers() {
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void TWriteHelpers::drain(TJob& job) {
    for (;;) {
        const std::size_t i = job.next.fetch_add(1);
        if (i >= job.n)
            return;
        (*job.work)(i);
    }
}

void TWriteHelpers::forEach(std::size_t n, const std::function<void(std::size_t)>& work) {
    auto job = std::make_shared<TJob>();
    job->n = n;
    job->work = &work;
    if (!m_threads.empty()) {
        {
            const std::lock_guard lock(m_lock);
            m_job = job;
            ++m_generation;
        }
        m_wake.notify_all();
    }
    drain(*job);
    // Items a helper took are finished before work goes out of scope. A helper that has not taken one yet
    // finds the job used up and never calls work.
    while (job->busy.load() > 0)
        std::this_thread::yield();
}

void TWriteHelpers::run() {
    std::uint64_t seen = 0;
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            job = m_job;
        }
        if (!job)
            continue;
        for (;;) {
            job->busy.fetch_add(1);
            const std::size_t i = job->next.fetch_add(1);
            if (i >= job->n) {
                job->busy.fetch_sub(1);
                break;
            }
            (*job->work)(i);
            job->busy.fetch_sub(1);
        }
    }
}

TParallelWrites::TParallelWrites(TWriteHelpers* helpers, std::size_t audience) {
    if (!helpers || helpers->threads() == 0 || audience < kMinAudience || t_current)
        return;
    m_helpers = helpers;
    m_connections.reserve(audience);
    t_current = this;
}

TParallelWrites::~TParallelWrites() {
    if (!m_helpers)
        return;
    t_current = nullptr;
    m_helpers->forEach(m_connections.size(), [this](std::size_t i) { m_connections[i]->startDeferredWrite(); });
}

TParallelWrites* TParallelWrites::current() {
    return t_current;
}

void TParallelWrites::add(std::shared_ptr<TConnection> connection) {
    m_connections.push_back(std::move(connection));
}

} // namespace roomd
