#pragma once
// The command line of aulora-roomd.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

struct TCommandLine {
    enum class TMode { Invalid, Version, InitDemo, Serve, ListRecordings, Admin };

    TMode mode = TMode::Invalid;
    std::filesystem::path dataDir;
    /// --port N: replaces the configured ports with this one (0 = ephemeral).
    std::optional<std::uint16_t> port;
    /// Admin: the command's option and everything after it.
    std::vector<std::string> admin;
    /// --config FILE: the configuration to use instead of DIR/roomd.conf (an installed server keeps it in /etc).
    std::optional<std::filesystem::path> configFile;
    /// --http-port N: the HTTP endpoint's port (0 = ephemeral); by default the room port + 1.
    std::optional<std::uint16_t> httpPort;
    /// Why the line was refused, for Invalid.
    std::string error;

    static TCommandLine parse(const std::vector<std::string_view>& args);
};

/// The HTTP port a server of this command line uses: --http-port, else the room port + 1 when --port names
/// one (ephemeral with an ephemeral room port), else the configured one.
std::uint16_t httpPortFor(const TCommandLine& commandLine, std::uint16_t configured);

inline constexpr const char* kUsage =
    "usage: aulora-roomd DIR [--config FILE] [--port N] [--http-port N]  serve the data folder DIR\n"
    "       aulora-roomd DIR [--config FILE] --list-recordings           print the links of DIR's finished recordings\n"
    "       aulora-roomd --init-demo DIR [--config FILE] [--port N]      create DIR with a demo room and accounts\n"
    "       aulora-roomd DIR [--config FILE] --add-users N [--room R] | --add-user NAME [--room R] [--moderator]\n"
    "                    | --set-password NAME [--room R] | --remove-user NAME | --add-room R NAME\n"
    "                    | --remove-room R | --room-flag R private|access|breakout|recording VALUE\n"
    "                                                    change the accounts and rooms of a stopped server\n"
    "       aulora-roomd --version\n";

} // namespace roomd
