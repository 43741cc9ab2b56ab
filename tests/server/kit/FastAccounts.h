#pragma once
// Accounts for load tests and benchmarks, hashed at the lowest cost so logging many in takes no time.

#include "kit/RoomdProcess.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace roomdtest {

/// The password of every fast account.
inline constexpr const char* kFastPassword = "bench";

/// An argon2id hash string at the lowest cost.
std::string fastHash(std::string_view password);

/// Adds prefix0 .. prefix{count-1} to the data folder's database (before the server starts) with the given
/// account role; returns their user names.
std::vector<std::string> addFastAccounts(const std::filesystem::path& dataDir, int count, const std::string& prefix,
                                         std::int32_t accountRole = 0);

/// Rehashes the folder's demo passwords at the lowest cost, so tests that log in often do not wait for the
/// deliberately slow hash. Run before the server starts.
void useFastPasswordHashes(const TDemoFolder& folder);

} // namespace roomdtest
