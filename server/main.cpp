// aulora-roomd: the room server.

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/Version.h"
#include "server/app/Admin.h"
#include "server/app/CommandLine.h"
#include "server/app/DemoSetup.h"
#include "server/app/FolderLock.h"
#include "server/recording/RecordingFolder.h"
#include "server/recording/RecordingHttp.h"

#include <sodium.h>

#include <csignal>
#include <cstdio>

namespace {

// An explicit config file wins; otherwise the default file name inside the data directory is used.
roomd::TServerConfig loadConfig(const roomd::TCommandLine& cl) {
    return roomd::TServerConfig::load(cl.configFile.value_or(cl.dataDir / roomd::TServerConfig::kFileName));
}

int serve(const roomd::TCommandLine& cl) {
    roomd::TServerConfig config = loadConfig(cl);
    // A port given on the command line replaces every configured port.
    if (cl.port)
        config.ports = {*cl.port};
    config.httpPort = roomd::httpPortFor(cl, config.httpPort);
    // The folder lock lives until serve returns, so it covers the whole run of the io loop.
    const roomd::TFolderLock lock(cl.dataDir, roomd::TFolderLock::TUse::Serving);
    asio::io_context io(1);
    roomd::TRoomServer server(io, cl.dataDir, config);
    // Handled from before the ports are announced, so a signal sent right after they are read stops cleanly.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    // The wait is never re-armed, so only the first signal calls stop; a cancelled wait (ec set)
    // does nothing.
    signals.async_wait([&](const asio::error_code& ec, int signal) {
        if (ec)
            return;
        roomd::logLine("signal %d: stopping", signal);
        server.stop();
    });
    server.start();
    // Tests read these lines to find the ports; the first line is always a "listening on".
    for (const auto port : server.ports())
        std::printf("listening on %u\n", port);
    std::printf("http on %u\n", server.httpPort());
    // Flushed at once, because stdout read through a pipe is fully buffered and a reader would
    // otherwise not see the ports.
    std::fflush(stdout);
    roomd::logLine("serving %s", cl.dataDir.c_str());

    // Blocks on this thread until the io context has no work left.
    io.run();
    roomd::logLine("stopped");
    return 0;
}

// The links of the finished recordings, as the list page gives them to a browser on this machine.
int listRecordings(const roomd::TCommandLine& cl) {
    const roomd::TServerConfig config = loadConfig(cl);
    // Builds the same host:port the list page uses, with the HTTP port resolved from both the
    // command line and the config.
    const std::string hostPort =
        roomd::listenHost(config.listenAddress) + ":" + std::to_string(roomd::httpPortFor(cl, config.httpPort));
    for (const auto& r : roomd::TRecordingFolder(cl.dataDir).finished())
        std::printf("%s\n", roomd::recordingLink(hostPort, r.fileName).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // argv[0] is skipped; only the arguments after it are parsed.
    const roomd::TCommandLine cl = roomd::TCommandLine::parse(std::vector<std::string_view>(argv + 1, argv + argc));
    if (cl.mode == roomd::TCommandLine::TMode::Version) {
        std::printf("aulora-roomd %s (%s)\n", roomd::kProductVersion, roomd::kReleaseDate);
        return 0;
    }
    if (cl.mode == roomd::TCommandLine::TMode::Invalid) {
        std::fprintf(stderr, "aulora-roomd: %s\n%s", cl.error.c_str(), roomd::kUsage);
        // Exit code 2 marks a usage error, 1 a runtime failure.
        return 2;
    }
    // sodium_init returns a negative value only on failure; the value 1 (already initialised)
    // passes.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "aulora-roomd: libsodium failed to start\n");
        return 1;
    }
    // With SIGPIPE ignored, writing to a socket the peer closed gives an error to handle instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        if (cl.mode == roomd::TCommandLine::TMode::InitDemo) {
            for (const auto& link : roomd::initDemo(cl.dataDir, cl.port, cl.configFile))
                std::printf("%s\n", link.c_str());
            return 0;
        }
        if (cl.mode == roomd::TCommandLine::TMode::Admin) {
            for (const auto& line : roomd::runAdmin(cl.dataDir, cl.admin, cl.configFile))
                std::printf("%s\n", line.c_str());
            return 0;
        }
        if (cl.mode == roomd::TCommandLine::TMode::ListRecordings)
            return listRecordings(cl);
        return serve(cl);
    } catch (const roomd::TAdminUsageError& e) {
        std::fprintf(stderr, "aulora-roomd: %s\n%s", e.what(), roomd::kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aulora-roomd: %s\n", e.what());
        return 1;
    }
}
