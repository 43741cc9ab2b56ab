/*
 * Prepares a private server for one attack and runs the attack under measurement. The constructor
 * writes the configuration, adds attacker accounts and bosses with role 1000, creates a second
 * room and may rehash the demo passwords. All of this happens in the data folder before the server
 * process is launched. runUnderAttack starts the honest pair and samples the server's resident
 * memory on a watcher thread while the attack runs. It then stops the pair and waits for the
 * memory to settle.
 */
#include "kit/HostileServer.h"

#include "kit/FastAccounts.h"
#include "server/store/Store.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace roomdtest {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

THostileServer::THostileServer(const TConfigLines& config, bool fastHashes) {
    for (const auto& [key, value] : config)
        m_folder.setConfig(key, value);
    addFastAccounts(m_folder, kAttackers, "attacker");
    addFastAccounts(m_folder, kBosses, "boss", 1000);
    {
        // The store is scoped so it is destroyed before the server process starts.
        roomd::TStore store(m_folder.dir() / "rooms.sqlite");
        roomd::TRoomInfo other;
        other.number = kOtherRoom;
        other.name = "Other Room";
        store.addRoom(other);
    }
    if (fastHashes)
        useFastPasswordHashes(m_folder);
    // The server is launched last, after every change to the folder.
    m_process = std::make_unique<TRoomdProcess>(m_folder.dir());
}

std::unique_ptr<TRawClient> THostileServer::login(const std::string& user, std::int32_t room,
                                                  const char* source) const {
    // A receive buffer of 0 leaves the socket's default, and the source address sets where the
    // connection comes from.
    auto c = std::make_unique<TRawClient>(port(), 0, source);
    if (c->login(user, kFastPassword).status != 0)
        throw std::runtime_error(user + " could not log in");
    // A room of 0 skips entering a room.
    if (room != 0 && c->enterRoom(room).header.status != 0)
        throw std::runtime_error(user + " could not enter room " + std::to_string(room));
    return c;
}

std::unique_ptr<TRawClient> THostileServer::attacker(int i, std::int32_t room, const char* source) const {
    return login("attacker" + std::to_string(i), room, source);
}

std::unique_ptr<TRawClient> THostileServer::boss(int i, std::int32_t room, const char* source) const {
    return login("boss" + std::to_string(i), room, source);
}

std::unique_ptr<THonestPair> THostileServer::honestPair(std::int32_t room) const {
    // The pair uses demo accounts 1 and 2.
    const auto& a = m_folder.account(1);
    const auto& b = m_folder.account(2);
    return std::make_unique<THonestPair>(port(), std::pair{a.userName, a.password}, std::pair{b.userName, b.password},
                                         room);
}

std::int32_t THostileServer::userId(const std::string& userName) const {
    // Opens the database directly, even while the server is running.
    roomd::TStore store(m_folder.dir() / "rooms.sqlite");
    const auto account = store.findAccount(userName);
    if (!account)
        throw std::runtime_error("no account " + userName);
    return account->id;
}

std::size_t THostileServer::waitForResident(std::size_t bytes, std::chrono::seconds within) const {
    const auto deadline = Clock::now() + within;
    std::size_t now = residentBytes();
    // Polls every 100 ms. If the deadline passes first, it returns the last reading even though it
    // is still above bytes.
    while (now > bytes && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = residentBytes();
    }
    return now;
}

TAttackResult runUnderAttack(const THostileServer& server, THonestPair& honest, const std::function<void()>& attack,
                             std::size_t memorySlack) {
    TAttackResult result;
    result.residentBefore = server.residentBytes();
    result.residentPeak = result.residentBefore;
    std::atomic<bool> attacking{true};
    std::thread watcher([&] {
        while (attacking) {
            result.residentPeak = std::max(result.residentPeak, server.residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    honest.start();
    // However short the attack, the honest members get long enough to say a few dozen lines.
    const auto measuredUntil = Clock::now() + std::chrono::seconds(2);
    try {
        attack();
        std::this_thread::sleep_until(measuredUntil);
    } catch (...) {
        attacking = false;
        watcher.join();
        honest.stop();
        throw;
    }
    attacking = false;
    watcher.join();
    result.honest = honest.stop();
    // The target is the starting memory plus the slack. For example, 100 MiB at the start with the
    // default 20 MiB slack waits for at most 120 MiB, or 15 s.
    result.residentAfter = server.waitForResident(result.residentBefore + memorySlack, std::chrono::seconds(15));
    return result;
}

} // namespace roomdtest
