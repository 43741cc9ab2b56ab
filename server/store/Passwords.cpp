/*
 * Hashes and verifies passwords in libsodium's Argon2id string format, which stores the salt and
 * cost with the hash, and makes random passwords. verifyAgainstDummy spends the time of a real
 * verification and always answers false.
 */
#include "server/store/Passwords.h"

#include <sodium.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace roomd {

namespace {
constexpr std::uint64_t kBytesPerKiB = 1024;
} // namespace

std::string hashPassword(std::string_view password, const TPasswordCost& cost) {
    char out[crypto_pwhash_STRBYTES];
    // The cost's memory is given in KiB and converted to bytes here.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.passes, cost.memoryKiB * kBytesPerKiB,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(const std::string& hash, const TPasswordCost& cost) {
    // libsodium answers 1 for other parameters and -1 for an unreadable hash; both count as
    // needing a rehash.
    return crypto_pwhash_str_needs_rehash(hash.c_str(), cost.passes, cost.memoryKiB * kBytesPerKiB) != 0;
}

bool verifyAgainstDummy(std::string_view password, const TPasswordCost& cost) {
    // One dummy per cost (a server has one; tests may use several), made on first use.
    static std::mutex lock;
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> dummies;
    std::string dummy;
    {
        const std::lock_guard guard(lock);
        auto& made = dummies[{cost.memoryKiB, cost.passes}];
        if (made.empty())
            made = hashPassword(randomPassword(32), cost);
        // Copied out so the slow verification below runs without holding the lock.
        dummy = made;
    }
    // The result is ignored: only the time spent matters.
    verifyPassword(dummy, password);
    return false;
}

std::string randomPassword(std::size_t length) {
    // Leaves out look-alike characters (l, o, I, O, 0, 1); randombytes_uniform picks each one
    // without modulo bias.
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr std::uint32_t kCount = sizeof kAlphabet - 1;
    std::string out(length, ' ');
    for (auto& c : out)
        c = kAlphabet[randombytes_uniform(kCount)];
    return out;
}

} // namespace roomd
