/*
 * Makes password hashes at libsodium's minimum cost and stores them in the data folder before the
 * server starts. New numbered accounts go in through the store, and the demo accounts are rehashed
 * with direct SQL. Both paths also write the matching cost into the configuration, so the
 * configured cost agrees with the stored hashes.
 */
#include "kit/FastAccounts.h"

#include "server/store/Store.h"

#include <sodium.h>
#include <sqlite3.h>

#include <stdexcept>

namespace roomdtest {

std::string fastHash(std::string_view password) {
    // sodium_init may be called again on each use; only a negative result means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to start");
    // crypto_pwhash_str writes a NUL-terminated string that fits in STRBYTES.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("cannot hash a password");
    return hash;
}

void useFastPasswordCost(TDemoFolder& folder) {
    // libsodium's memory limit is in bytes, but the configuration key takes KiB.
    folder.setConfig("password_memory_kib", std::to_string(crypto_pwhash_MEMLIMIT_MIN / 1024));
    folder.setConfig("password_passes", std::to_string(crypto_pwhash_OPSLIMIT_MIN));
}

std::vector<std::string> addFastAccounts(TDemoFolder& folder, int count, const std::string& prefix,
                                         std::int32_t accountRole) {
    useFastPasswordCost(folder);
    roomd::TStore store(folder.dir() / "rooms.sqlite");
    std::vector<std::string> names;
    // Every account hashes the same password with its own salt. A count of 0 adds nothing and
    // returns an empty list.
    for (int i = 0; i < count; ++i) {
        roomd::TAccount a;
        a.userName = prefix + std::to_string(i);
        a.passwordHash = fastHash(kFastPassword);
        a.fullName = a.userName;
        a.accountRole = accountRole;
        store.addAccount(a);
        names.push_back(a.userName);
    }
    return names;
}

void useFastPasswordHashes(TDemoFolder& folder) {
    useFastPasswordCost(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open((folder.dir() / "rooms.sqlite").c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the demo database");
    // Only the first three demo accounts, indices 0 to 2, are rehashed.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& a = folder.account(i);
        const std::string hash = fastHash(a.password);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "UPDATE users SET password_hash = ?1 WHERE user_name = ?2", -1, &s, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of each bound string.
        sqlite3_bind_text(s, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, a.userName.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        // The statement is finalized before the check, and the database is closed before throwing.
        if (rc != SQLITE_DONE) {
            sqlite3_close(db);
            throw std::runtime_error("cannot store a demo password hash");
        }
    }
    sqlite3_close(db);
}

} // namespace roomdtest
