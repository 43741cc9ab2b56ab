/*
 * Turns the argument list into one TCommandLine in a single pass, returning early for --version
 * and admin commands and producing an Invalid result, with a reason, at the first bad argument.
 * httpPortFor then chooses the HTTP port from --http-port, --port or the configured value.
 */
#include "server/app/CommandLine.h"

#include "server/app/Admin.h"

#include <charconv>

namespace roomd {

namespace {

TCommandLine invalid(std::string why) {
    TCommandLine c;
    c.error = std::move(why);
    return c;
}

} // namespace

TCommandLine TCommandLine::parse(const std::vector<std::string_view>& args) {
    TCommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Arguments after --version are ignored, and it needs no data folder.
        if (a == "--version") {
            c.mode = TMode::Version;
            return c;
        }
        // Allowed only after a folder given to serve, with no --port before it; --config and
        // --http-port may come first. Example: "DIR --config F --add-user bob" is accepted.
        if (isAdminCommand(a)) {
            if (c.dataDir.empty() || c.mode != TMode::Serve || c.port)
                return invalid(std::string(a) + " follows the data folder alone");
            c.mode = TMode::Admin;
            c.admin.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            return c;
        }
        // May come before or after DIR; a later positional folder keeps this mode.
        if (a == "--list-recordings") {
            if (c.mode == TMode::InitDemo)
                return invalid("--list-recordings needs a data folder to serve");
            c.mode = TMode::ListRecordings;
            continue;
        }
        if (a == "--port" || a == "--http-port" || a == "--init-demo" || a == "--config") {
            if (i + 1 == args.size())
                return invalid(std::string(a) + " needs a value");
            const std::string_view value = args[++i];
            if (a == "--init-demo") {
                if (!c.dataDir.empty() || c.mode == TMode::ListRecordings)
                    return invalid("more than one data folder given");
                c.mode = TMode::InitDemo;
                c.dataDir = std::string(value);
                continue;
            }
            if (a == "--config") {
                if (value.empty())
                    return invalid("--config needs a file");
                c.configFile = std::string(value);
                continue;
            }
            // from_chars fails on values beyond unsigned, and the explicit check catches 65536 and
            // above.
            unsigned port = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port > 65535)
                return invalid(std::string(a) + " needs a number from 0 to 65535");
            (a == "--port" ? c.port : c.httpPort) = static_cast<std::uint16_t>(port);
        } else if (a.starts_with("--") || !c.dataDir.empty()) {
            // Refuses an unknown option and any second positional argument.
            return invalid("unexpected argument '" + std::string(a) + "'");
        } else {
            if (c.mode == TMode::InitDemo)
                return invalid("more than one data folder given");
            if (c.mode != TMode::ListRecordings)
                c.mode = TMode::Serve;
            c.dataDir = std::string(a);
        }
    }
    // Every mode that reaches here needs a data folder.
    if (c.dataDir.empty())
        return invalid("no data folder given");
    return c;
}

// Example: --port 7000 gives 7001. --port 0 gives 0 (ephemeral), and --port 65535 also gives 0
// because adding one would overflow.
std::uint16_t httpPortFor(const TCommandLine& c, std::uint16_t configured) {
    if (c.httpPort)
        return *c.httpPort;
    if (c.port)
        return *c.port == 0 || *c.port == 65535 ? 0 : static_cast<std::uint16_t>(*c.port + 1);
    return configured;
}

} // namespace roomd
