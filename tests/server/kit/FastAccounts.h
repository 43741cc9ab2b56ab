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
/// account role, and sets the lowest hash cost (useFastPasswordCost); returns their user names.
std::vector<std::string> addFastAccounts(TDemoFolder& folder, int count, const std::string& prefix,
                                         std::int32_t accountRole = 0);

/// Configures the lowest hash cost, so the server keeps fast hashes instead of making them again at its default
/// cost on the first login.
void useFastPasswordCost(TDemoFolder& folder);

/// Rehashes the folder's demo passwords at the lowest cost and configures that cost, so tests that log in often
/// do not wait for the deliberately slow hash. Run before the server starts.
void useFastPasswordHashes(TDemoFolder& folder);

} // namespace roomdtest
