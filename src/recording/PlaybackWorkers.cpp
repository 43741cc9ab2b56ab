#include "recording/PlaybackWorkers.h"

namespace recording {

TDataPlayer::TDataPlayer(TPlaybackTarget& target) : m_target(target), m_thread([this] { run(); }) {}

TDataPlayer::~TDataPlayer() {
    stop();
    m_thread.join();
}

bool TDataPlayer::push(TItem item) {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_stopping || m_queue.size() < kMaxQueued; });
    if (m_stopping)
        return false;
    m_queue.push_back(std::move(item));
    m_changed.notify_all();
    return true;
}

void TDataPlayer::stop() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_gate.close();
    m_changed.notify_all();
}

void TDataPlayer::drain() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_stopping || (m_queue.empty() && !m_busy); });
}

void TDataPlayer::run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        TItem item = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        m_changed.notify_all();
        lock.unlock();
        // The lock is not held while the main thread works, so the player thread can queue meanwhile.
        m_gate.run([this, &item] {
            if (const auto* record = std::get_if<TRecord>(&item))
                m_target.dispatch(*record);
            else if (const auto* save = std::get_if<TSave>(&item))
                m_target.save(save->place);
            else
                m_target.restore(*std::get<TRestore>(item).state);
        });
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

TAudioPlayer::TAudioPlayer(std::unique_ptr<TVoiceDecoders> decoders)
    : m_decoders(std::move(decoders)), m_thread([this] { run(); }) {}

TAudioPlayer::~TAudioPlayer() {
    stop();
    m_thread.join();
}

void TAudioPlayer::push(TRecord record) {
    std::lock_guard lock(m_lock);
    if (m_queue.size() >= kMaxQueued)
        m_queue.pop_front();
    m_queue.push_back(std::move(record));
}

void TAudioPlayer::stop() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
}

// Every round plays all that is waiting: taking one record per round would fall behind as soon as three people
// talk, and the delay would grow for as long as they do.
void TAudioPlayer::run() {
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        std::deque<TRecord> round;
        round.swap(m_queue);
        lock.unlock();
        for (const TRecord& record : round)
            m_decoders->play(record);
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(kRoundMs), [this] { return m_stopping; });
    }
}

} // namespace recording
