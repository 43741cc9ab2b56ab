#pragma once
// --init-demo: a data folder with one open demo room, a moderator and two participants.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace roomd {

inline constexpr std::int32_t kDemoRoom = 1001;

/// Creates the folder, its configuration, its database and its pictures folder, and returns one join link per
/// account ("AUR7JOIN://127.0.0.1,PORT,user,password,1001/"). Every password is generated at random; only its
/// hash is stored. Throws std::runtime_error when the folder already holds a configuration or a database.
/// With configFile (an installed server's, kept outside the folder) that file is read instead of writing one,
/// and only the database and the pictures folder go into dir.
std::vector<std::string> initDemo(const std::filesystem::path& dir, std::optional<std::uint16_t> port,
                                  const std::optional<std::filesystem::path>& configFile = std::nullopt);

} // namespace roomd
