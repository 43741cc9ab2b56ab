#include "server/net/ParallelWrites.h"

#include "server/net/Connection.h"

#include <asio/post.hpp>

#include <algorithm>

namespace roomd {

namespace {
// Connections a thread takes at a time: small enough that the io thread seldom waits at the end for a helper's
// last run, large enough to keep the shared counter off the path of each write.
constexpr std::size_t kRun = 16;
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

TPendingWrites::TPendingWrites(asio::any_io_executor executor, TWriteHelpers* helpers)
    : m_executor(std::move(executor)), m_helpers(helpers) {}

void TPendingWrites::add(std::shared_ptr<TConnection> connection) {
    m_connections.push_back(std::move(connection));
    if (m_posted)
        return;
    m_posted = true;
    // Behind every handler already ready: their frames join this flush.
    asio::post(m_executor, [this] { flush(); });
}

void TPendingWrites::flush() {
    m_posted = false;
    m_flushing.swap(m_connections);
    const std::size_t n = m_flushing.size();
    if (!m_helpers || m_helpers->threads() == 0 || n < kMinShared) {
        for (const auto& c : m_flushing)
            c->writeQueued();
    } else {
        m_helpers->forEach((n + kRun - 1) / kRun, [&](std::size_t run) {
            for (std::size_t i = run * kRun; i < std::min(n, (run + 1) * kRun); ++i)
                m_flushing[i]->writeQueued();
        });
    }
    m_flushing.clear();
}

} // namespace roomd
