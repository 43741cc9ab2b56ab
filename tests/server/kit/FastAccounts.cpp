#include "kit/FastAccounts.h"

#include "server/store/Store.h"

#include <sodium.h>

#include <stdexcept>

namespace roomdtest {

std::string fastHash(std::string_view password) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to start");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("cannot hash a password");
    return hash;
}

std::vector<std::string> addFastAccounts(const std::filesystem::path& dataDir, int count, const std::string& prefix,
                                         std::int32_t accountRole) {
    roomd::TStore store(dataDir / "rooms.sqlite");
    std::vector<std::string> names;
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

} // namespace roomdtest
