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
    enum class TMode { Invalid, Version, InitDemo, Serve, ListRecordings };

    TMode mode = TMode::Invalid;
    std::filesystem::path dataDir;
    /// --port N: replaces the configured ports with this one (0 = ephemeral).
    std::optional<std::uint16_t> port;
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
    "usage: aulora-roomd DIR [--port N] [--http-port N]  serve the data folder DIR\n"
    "       aulora-roomd DIR --list-recordings           print the links of DIR's finished recordings\n"
    "       aulora-roomd --init-demo DIR [--port N]      create DIR with a demo room and accounts\n"
    "       aulora-roomd --version\n";

} // namespace roomd
