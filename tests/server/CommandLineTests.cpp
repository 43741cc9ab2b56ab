// The command line of the real binary, and the configuration file it reads.

#include "kit/RoomdProcess.h"
#include "server/config/ServerConfig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace roomdtest;

// The binary must exit with 0 for --version and print the same version string that the server's
// version record carries in the handshake tests.
TEST(CommandLine, VersionPrintsTheProductVersion) {
    const auto r = runRoomd({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("7.3"), std::string::npos);
}

TEST(CommandLine, InitDemoPrintsOneJoinLinkPerAccountWithFreshRandomPasswords) {
    // Group 1 captures the account name and group 2 a 16-character alphanumeric password; the
    // address, the port 0 and the room 1001 are fixed in the pattern.
    const std::regex link(R"(AUR7JOIN://127\.0\.0\.1,0,(moderator|participant1|participant2),([A-Za-z0-9]{16}),1001/)");
    std::set<std::string> passwords;
    // Each run makes a new demo folder, so two runs of three accounts yield six passwords; any
    // repeat, within a run or across runs, would leave the set smaller.
    for (int run = 0; run < 2; ++run) {
        TDemoFolder folder;
        // One link for each of the three demo accounts, no more.
        ASSERT_EQ(folder.links().size(), 3u);
        for (const auto& l : folder.links()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, link)) << l;
            // Only the password group goes into the set; the account names repeat across runs by
            // design.
            passwords.insert(m[2]);
        }
        // A folder that already holds a server is never overwritten.
        EXPECT_NE(runRoomd({"--init-demo", folder.dir().string()}).exitCode, 0);
    }
    // 2 runs × 3 links = 6, which holds only when every password is distinct.
    EXPECT_EQ(passwords.size(), 6u);
}

TEST(CommandLine, InitDemoWithAPortPutsItInTheLinksAndTheConfiguration) {
    // The process id keeps parallel test processes out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("roomd-port-" + std::to_string(getpid()));
    // Leftovers from an earlier run are removed first, since --init-demo refuses a folder that
    // already holds a server.
    std::filesystem::remove_all(dir);
    const auto r = runRoomd({"--init-demo", dir.string(), "--port", "12345"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("AUR7JOIN://127.0.0.1,12345,moderator,"), std::string::npos);
    const auto config = roomd::TServerConfig::load(dir / "roomd.conf");
    // The given port becomes the only listening port in the written configuration.
    EXPECT_EQ(config.ports, std::vector<std::uint16_t>{12345});
    // The HTTP port is expected one above the given port: 12345 gives 12346.
    EXPECT_EQ(config.httpPort, 12346);
    std::filesystem::remove_all(dir);
}

// An installed server keeps its configuration outside the data folder: the demo set-up reads it (nothing is
// written beside the database) and the server serves with it.
TEST(CommandLine, AConfigurationFileOutsideTheDataFolderIsUsedForSetUpAndServing) {
    const auto root = std::filesystem::temp_directory_path() / ("roomd-etc-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "etc");
    const auto config = root / "etc" / "roomd.conf";
    // With ports = 0 the test still expects the running server below to report a nonzero port.
    std::ofstream(config) << "ports = 0\nhttp_port = 0\nlisten_address = 127.0.0.1\n";
    const auto data = root / "data";
    const auto r = runRoomd({"--init-demo", data.string(), "--config", config.string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("AUR7JOIN://127.0.0.1,0,moderator,"), std::string::npos);
    // Set-up reads the outside file and does not copy it into the data folder, but it does create
    // the database there.
    EXPECT_FALSE(std::filesystem::exists(data / "roomd.conf"));
    EXPECT_TRUE(std::filesystem::exists(data / "rooms.sqlite"));
    // Once the data folder holds a database, a second set-up with the same configuration is
    // refused.
    EXPECT_NE(runRoomd({"--init-demo", data.string(), "--config", config.string()}).exitCode, 0);
    {
        // The block ends the process before --add-user runs, so accounts change only while the
        // server is stopped.
        TRoomdProcess server(data, {"--config", config.string()});
        EXPECT_NE(server.port(), 0);
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    // Accounts are changed with the same configuration, while the server is stopped.
    EXPECT_EQ(runRoomd({data.string(), "--config", config.string(), "--add-user", "zoe"}).exitCode, 0);
    // An unreadable configuration file exits with 1, unlike a malformed command line, which exits
    // with 2.
    EXPECT_EQ(runRoomd({data.string(), "--config", (root / "missing.conf").string()}).exitCode, 1);
    // --config with no value after it is a command line error.
    EXPECT_EQ(runRoomd({data.string(), "--config"}).exitCode, 2);
    std::filesystem::remove_all(root);
}

TEST(CommandLine, StopsCleanlyOnSigtermAndSigint) {
    TDemoFolder folder;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TRoomdProcess server(folder.dir());
        EXPECT_EQ(server.stop(signal), 0);
    }
}

TEST(CommandLine, RefusesBadArgumentsAndAnUnsafeConfiguration) {
    // No arguments, a port above 65535 and two positional folders all exit with 2.
    EXPECT_EQ(runRoomd({}).exitCode, 2);
    EXPECT_EQ(runRoomd({"--port", "70000", "/tmp"}).exitCode, 2);
    EXPECT_EQ(runRoomd({"a", "b"}).exitCode, 2);
    TDemoFolder folder;
    // A startup file that climbs out of the data folder is refused at start with exit code 1, even
    // though the command line itself is valid.
    folder.setConfig("startup_file", "../roomd.conf");
    EXPECT_EQ(runRoomd({folder.dir().string(), "--port", "0"}).exitCode, 1);
}

TEST(ServerConfig, ReadsItsOwnTextBack) {
    // Each field gets a non-default value, so the round trip shows that each is written and read
    // back; database is left alone to show that its default survives.
    roomd::TServerConfig c;
    c.ports = {9910, 3301, 443};
    c.httpPort = 0;
    // 1 << 20 is 1 MiB, large enough to parse back, unlike the max_queue_bytes = 100 that the next
    // test refuses.
    c.maxQueueBytes = 1 << 20;
    c.pingInterval = std::chrono::seconds(5);
    c.maxBoards = 7;
    c.startupFile = "setup.bin";
    c.admission.maxUnauthenticatedPerAddress = 5;
    c.frameTimeout = std::chrono::seconds(9);
    // A traffic limit holds four numbers; the next test refuses three, and a zero in the first
    // place.
    c.traffic[roomd::TTraffic::Chat] = {1, 2, 3, 4};
    const auto back = roomd::TServerConfig::parse(c.toText());
    EXPECT_EQ(back.admission.maxUnauthenticatedPerAddress, 5u);
    EXPECT_EQ(back.frameTimeout, c.frameTimeout);
    EXPECT_EQ(back.traffic, c.traffic);
    EXPECT_EQ(back.ports, c.ports);
    EXPECT_EQ(back.httpPort, 0);
    EXPECT_EQ(back.maxQueueBytes, c.maxQueueBytes);
    EXPECT_EQ(back.pingInterval, c.pingInterval);
    EXPECT_EQ(back.maxBoards, 7u);
    EXPECT_EQ(back.startupFile, "setup.bin");
    EXPECT_EQ(back.database, "rooms.sqlite");
}

TEST(ServerConfig, RefusesWhatItCannotUse) {
    // Every text must throw TConfigError: ports out of range or empty, a negative port, a queue
    // bound too small, a line without '=', an unknown key, a startup file outside the folder or
    // absolute, a database of "..", user_images with a slash, a zero interval, board count or
    // connection cap, and limits with the wrong count, a zero, or an unknown class.
    for (const char* text : {"ports = 70000", "ports =", "http_port = -1", "max_queue_bytes = 100", "nonsense",
                             "colour = blue", "startup_file = ../secret", "startup_file = /etc/passwd", "database = ..",
                             "user_images = a/b", "ping_interval_seconds = 0", "max_boards = 0", "limit_chat = 1 2 3",
                             "limit_chat = 0 2 3 4", "limit_nothing = 1 2 3 4", "max_connections = 0"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(roomd::TServerConfig::parse(text), roomd::TConfigError);
    }
}
