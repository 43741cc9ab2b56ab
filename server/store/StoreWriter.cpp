/*
 * Collects writes from any thread in maps keyed by room or user, guarded by one mutex. A thread of
 * its own writes each batch in one transaction through a private TStore. Setters replace or extend
 * the waiting values and wake that thread. The thread swaps the maps out, writes without holding
 * the lock, then counts the batch as written so that flush() can return.
 */
#include "server/store/StoreWriter.h"

#include "server/Log.h"
#include "server/store/Store.h"

#include <memory>

namespace roomd {

// m_thread is the last member declared, so the thread starts only after the maps, mutex and flags
// it uses are built.
TStoreWriter::TStoreWriter(std::filesystem::path database)
    : m_database(std::move(database)), m_thread([this] { run(); }) {}

TStoreWriter::~TStoreWriter() {
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void TStoreWriter::setRoomAudio(std::int32_t room, std::int32_t codecIndex, std::int32_t talkerLimit) {
    {
        const std::lock_guard lock(m_lock);
        m_audio[room] = {codecIndex, talkerLimit};
    }
    m_wake.notify_one();
}

void TStoreWriter::setPasswordHash(std::int32_t userId, std::string hash) {
    {
        const std::lock_guard lock(m_lock);
        m_passwordHashes[userId] = std::move(hash);
    }
    m_wake.notify_one();
}

void TStoreWriter::appendChatLine(std::int32_t room, std::vector<std::uint8_t> entry, std::size_t maxBytes) {
    {
        const std::lock_guard lock(m_lock);
        TChat& chat = m_chat[room];
        chat.maxBytes = maxBytes;
        chat.bytes += entry.size();
        chat.lines.push_back(std::move(entry));
        // Example with maxBytes 100: waiting lines of 60 and then 50 bytes make 110, so the
        // 60-byte line is dropped. Everything already stored is older still, so the stored history
        // is emptied first.
        while (chat.bytes > maxBytes && !chat.lines.empty()) {
            chat.bytes -= chat.lines.front().size();
            chat.lines.pop_front();
            chat.clearFirst = true;
        }
    }
    m_wake.notify_one();
}

void TStoreWriter::clearChat(std::int32_t room) {
    {
        const std::lock_guard lock(m_lock);
        TChat& chat = m_chat[room];
        chat.clearFirst = true;
        chat.lines.clear();
        chat.bytes = 0;
    }
    m_wake.notify_one();
}

bool TStoreWriter::idle() const {
    return m_audio.empty() && m_passwordHashes.empty() && m_chat.empty();
}

void TStoreWriter::flush() {
    std::unique_lock lock(m_lock);
    // With nothing waiting, this waits only for a batch already taken; otherwise it waits for one
    // more. Example: taken 3, written 2 and new work waiting gives a target of 4.
    const std::uint64_t target = m_taken + (idle() ? 0 : 1);
    m_done.wait(lock, [&] { return m_written >= target; });
}

void TStoreWriter::run() {
    std::unique_ptr<TStore> store;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !idle(); });
        // The loop only gets here while idle when stopping, so any waiting writes are done before
        // the thread ends.
        if (idle())
            return;
        const auto audio = std::move(m_audio);
        const auto hashes = std::move(m_passwordHashes);
        auto chat = std::move(m_chat);
        // Moved-from maps are valid but unspecified, so they are emptied explicitly.
        m_audio.clear();
        m_passwordHashes.clear();
        m_chat.clear();
        ++m_taken;
        lock.unlock();
        try {
            if (!store)
                store = std::make_unique<TStore>(m_database);
            store->inTransaction([&] {
                for (const auto& [room, a] : audio)
                    store->setRoomAudio(room, a.codecIndex, a.talkerLimit);
                for (const auto& [userId, hash] : hashes)
                    store->setPasswordHash(userId, hash);
                for (const auto& [room, c] : chat)
                    store->appendChatLines(room, c.clearFirst, {c.lines.begin(), c.lines.end()}, c.maxBytes);
            });
        } catch (const std::exception& e) {
            // A failed batch is logged and dropped, but it is still counted as written below, so
            // flush() does not wait forever.
            logLine("store write failed: %s", e.what());
        }
        lock.lock();
        ++m_written;
        m_done.notify_all();
    }
}

} // namespace roomd
