#pragma once
// Password hashes (argon2id through libsodium) and generated passwords. Call sodium_init() first.

#include <cstdint>
#include <string>
#include <string_view>

namespace roomd {

/// The cost of new argon2id hashes. Every hash string carries its own cost, so hashes made under an older
/// setting still verify; needsRehash() tells when one should be replaced.
struct TPasswordCost {
    /// Memory in KiB and passes over it: 19 MiB and 2 passes follow current guidance for argon2id.
    std::uint64_t memoryKiB = 19 * 1024;
    std::uint64_t passes = 2;

    bool operator==(const TPasswordCost&) const = default;
};

/// An argon2id hash string with its own salt and cost; the only form in which a password is stored.
std::string hashPassword(std::string_view password, const TPasswordCost& cost = {});
/// True when the password matches the hash. Slow by design (tens of milliseconds): keep it off the io thread.
bool verifyPassword(const std::string& hash, std::string_view password);
/// True when the hash was made with another cost (or is no argon2id hash of ours) and should be made again.
bool needsRehash(const std::string& hash, const TPasswordCost& cost);
/// Verifies against a hash no account has, made at the given cost, so an unknown user name costs as much time
/// as a wrong password and answer times do not reveal which user names exist. Always false.
bool verifyAgainstDummy(std::string_view password, const TPasswordCost& cost = {});
/// A random password of letters and digits (safe inside a comma-separated join link).
std::string randomPassword(std::size_t length = 16);

} // namespace roomd
