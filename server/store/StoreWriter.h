#pragma once
// Writes that need not hold up the io thread, on a thread of their own with its own database connection.
// Only the newest value of each key is kept while it waits, and everything waiting goes in one transaction,
// so a moderator changing a setting thousands of times costs a handful of writes.
//
// Threads: the setters and flush() may be called from any thread; writes happen on the writer's thread.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace roomd {

class TStoreWriter {
public:
    explicit TStoreWriter(std::filesystem::path database);
    /// Writes what is waiting, then stops the thread.
    ~TStoreWriter();
    TStoreWriter(const TStoreWriter&) = delete;
    TStoreWriter& operator=(const TStoreWriter&) = delete;

    /// A room's voice codec and talker limit, as later room entries read them.
    void setRoomAudio(std::int32_t room, std::int32_t codecIndex, std::int32_t talkerLimit);
    /// An account's new password hash (made again at the configured cost after a right password).
    void setPasswordHash(std::int32_t userId, std::string hash);
    /// Waits until everything set so far is written.
    void flush();

private:
    struct TAudio {
        std::int32_t codecIndex;
        std::int32_t talkerLimit;
    };

    void run();
    /// Nothing waits to be written; under m_lock.
    bool idle() const;

    const std::filesystem::path m_database;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::map<std::int32_t, TAudio> m_audio;
    std::map<std::int32_t, std::string> m_passwordHashes;
    /// Batches taken and batches written; flush() waits until the second reaches what the first was.
    std::uint64_t m_taken = 0;
    std::uint64_t m_written = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace roomd
