#pragma once
// Password hashes (argon2id through libsodium) and generated passwords. Call sodium_init() first.

#include <string>
#include <string_view>

namespace roomd {

/// An argon2id hash string with its own salt and cost; the only form in which a password is stored.
std::string hashPassword(std::string_view password);
/// True when the password matches the hash. Slow by design (tens of milliseconds): keep it off the io thread.
bool verifyPassword(const std::string& hash, std::string_view password);
/// Verifies against a hash no account has, so an unknown user name costs as much time as a wrong password
/// and answer times do not reveal which user names exist. Always false.
bool verifyAgainstDummy(std::string_view password);
/// A random password of letters and digits (safe inside a comma-separated join link).
std::string randomPassword(std::size_t length = 16);

} // namespace roomd
