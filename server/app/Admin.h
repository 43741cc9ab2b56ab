#pragma once
// What administrators and load runs need instead of editing the database by hand: accounts and rooms added,
// removed and changed on the data folder of a server that is not running.
//
//   DIR --add-users N [--room R]          N participants with random passwords who may enter room R (1001)
//   DIR --add-user NAME [--room R] [--moderator]
//   DIR --set-password NAME [--room R]    a new random password
//   DIR --remove-user NAME
//   DIR --add-room R NAME
//   DIR --remove-room R                   with its breakout rooms
//   DIR --room-flag R private|access|breakout|recording VALUE
//
// Commands that make a password print one join link per account, in the form of --init-demo.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

/// The admin command's arguments are wrong (exit code 2); other failures throw std::runtime_error (exit 1).
class TAdminUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// True for the options that start an admin command.
bool isAdminCommand(std::string_view arg);

/// Runs the command (args[0] is its option) on the folder and returns the lines to print. configFile: the
/// configuration to read instead of DIR/roomd.conf (--config).
std::vector<std::string> runAdmin(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                  const std::optional<std::filesystem::path>& configFile = std::nullopt);

} // namespace roomd
