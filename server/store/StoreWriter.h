#pragma once
// Writes that need not hold up the io thread, on a thread of their own with its own database connection.
// Only the newest value of each key is kept while it waits, and everything waiting goes in one transaction,
// so a moderator changing a setting thousands of times costs a handful of writes.
//
// Threads: the setters and flush() may be called from any thread; writes happen on the writer's thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    /// A public chat line kept in a room's history (the entry as the history keeps it), and the history's bound.
    void appendChatLine(std::int32_t room, std::vector<std::uint8_t> entry, std::size_t maxBytes);
    /// A room's history emptied by a moderator.
    void clearChat(std::int32_t room);
    /// Waits until everything set so far is written.
    void flush();

private:
    struct TAudio {
        std::int32_t codecIndex;
        std::int32_t talkerLimit;
    };

    /// A room's chat lines waiting: appended to what is stored, after emptying it when clearFirst. Never more
    /// than the history's bound: older lines are gone from the history too, so the stored ones go first.
    struct TChat {
        bool clearFirst = false;
        std::deque<std::vector<std::uint8_t>> lines;
        std::size_t bytes = 0;
        std::size_t maxBytes = 0;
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
    std::map<std::int32_t, TChat> m_chat;
    /// Batches taken and batches written; flush() waits until the second reaches what the first was.
    std::uint64_t m_taken = 0;
    std::uint64_t m_written = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace roomd
