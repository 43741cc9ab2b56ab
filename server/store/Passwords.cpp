#include "server/store/Passwords.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace roomd {

std::string hashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool verifyAgainstDummy(std::string_view password) {
    static std::once_flag once;
    static std::string dummy;
    std::call_once(once, [] { dummy = hashPassword(randomPassword(32)); });
    verifyPassword(dummy, password);
    return false;
}

std::string randomPassword(std::size_t length) {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr std::uint32_t kCount = sizeof kAlphabet - 1;
    std::string out(length, ' ');
    for (auto& c : out)
        c = kAlphabet[randombytes_uniform(kCount)];
    return out;
}

} // namespace roomd
