// aulora-load against the real server: a small class signing in at once and chatting, and the admin commands
// that make its accounts.

#include "kit/FastAccounts.h"
#include "kit/RoomdProcess.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>

using namespace roomdtest;

namespace {

std::filesystem::path loadBinary() {
    return roomdBinary().parent_path() / "aulora-load";
}

int linesOf(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// More members than a fan-out needs to start its writes on every core.
TEST(Load, AClassSigningInAtOnceGetsEveryLine) {
    constexpr int kMembers = 150;
    TDemoFolder folder;
    useFastPasswordCost(folder);
    // Every member comes from 127.0.0.1.
    folder.setConfig("max_unauthenticated_per_address", "1024");
    folder.setConfig("sign_in_queue_per_address", "1024");
    const auto added = runRoomd({folder.dir().string(), "--add-users", std::to_string(kMembers)});
    ASSERT_EQ(added.exitCode, 0);
    ASSERT_EQ(linesOf(added.out), kMembers);
    TRoomdProcess server(folder.dir());
    // The folder was made for an ephemeral port; the links name the one the server got.
    const auto links = folder.dir() / "links.txt";
    std::ofstream(links) << std::regex_replace(added.out, std::regex(",0,"), "," + std::to_string(server.port()) + ",");

    const auto r = runProgram(loadBinary(),
                              {links.string(), "--seconds", "2", "--settle", "0", "--server-pid",
                               std::to_string(server.pid()), "--markdown", (folder.dir() / "load.md").string()},
                              std::chrono::seconds(120));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("150 / 150 / 0"), std::string::npos) << r.out;
    std::ifstream md(folder.dir() / "load.md");
    std::string header;
    std::getline(md, header);
    EXPECT_EQ(header, "| What | Measured |");
}

// Several rooms at once, each with its teacher first in the links: lines and strokes stay in their room and
// every one reaches every other member.
TEST(Load, RoomsWithChatAndStrokesLoseNothing) {
    TDemoFolder folder;
    useFastPasswordCost(folder);
    const std::string dir = folder.dir().string();
    ASSERT_EQ(runRoomd({dir, "--add-room", "1002", "Second"}).exitCode, 0);
    std::string links;
    for (const std::string room : {"1001", "1002"}) {
        links += runRoomd({dir, "--add-user", "teacher" + room, "--room", room, "--moderator"}).out;
        links += runRoomd({dir, "--add-users", "9", "--room", room}).out;
    }
    ASSERT_EQ(linesOf(links), 20);
    TRoomdProcess server(folder.dir());
    const auto file = folder.dir() / "links.txt";
    std::ofstream(file) << std::regex_replace(links, std::regex(",0,"), "," + std::to_string(server.port()) + ",");

    const auto r = runProgram(loadBinary(), {file.string(), "--seconds", "2", "--settle", "0", "--strokes", "5"},
                              std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Some strokes went (a late tick past the end may drop the last), and every one reached the 9 others.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex(R"(strokes sent / expected / received / lost +(\d+) / (\d+) / (\d+) / 0)")))
        << r.out;
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_EQ(std::stoi(m[2]), 9 * std::stoi(m[1]));
    EXPECT_EQ(m[2], m[3]);
}

TEST(Admin, CommandsChangeAccountsAndRoomsOfAStoppedServer) {
    TDemoFolder folder;
    useFastPasswordCost(folder);
    const std::string dir = folder.dir().string();
    struct TCase {
        std::vector<std::string> args;
        int exitCode;
        int linesOut;
    };
    const TCase cases[] = {
        {{"--add-user", "teacher", "--moderator"}, 0, 1},
        {{"--add-user", "teacher"}, 1, 0},
        {{"--set-password", "teacher"}, 0, 1},
        {{"--set-password", "nobody"}, 1, 0},
        {{"--add-room", "4000", "Physics"}, 0, 0},
        {{"--add-room", "4000", "Again"}, 1, 0},
        {{"--add-users", "2", "--room", "4000"}, 0, 2},
        {{"--add-users", "2", "--room", "4999"}, 1, 0},
        {{"--add-users", "0"}, 2, 0},
        {{"--room-flag", "4000", "private", "1"}, 0, 0},
        {{"--room-flag", "4000", "access", "3"}, 0, 0},
        {{"--room-flag", "4000", "access", "4"}, 2, 0},
        {{"--room-flag", "4000", "colour", "1"}, 2, 0},
        {{"--remove-user", "participant1"}, 0, 0},
        {{"--remove-user", "participant1"}, 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runRoomd(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(linesOf(r.out), c.linesOut) << c.args[0] << " " << c.args[1];
    }
    roomd::TStore store(folder.dir() / "rooms.sqlite");
    const auto room = store.findRoom(4000);
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->isPrivate);
    EXPECT_EQ(room->access, roomd::TRoomAccess::Expired);
    EXPECT_EQ(store.roomRole(store.findAccount("teacher")->id, 1001), 1000);
    EXPECT_FALSE(store.findAccount("participant1"));
    EXPECT_EQ(runRoomd({dir, "--remove-room", "4000"}).exitCode, 0);
    EXPECT_FALSE(store.findRoom(4000));
}

// A running server keeps accounts and rooms in memory: changing them under it is refused, for every command,
// until it has stopped (however it stopped).
TEST(Admin, ARunningServerRefusesTheCommandsUntilItStops) {
    TDemoFolder folder;
    useFastPasswordCost(folder);
    const std::string dir = folder.dir().string();
    for (const int signal : {SIGTERM, SIGKILL}) {
        TRoomdProcess server(folder.dir());
        for (const auto& args :
             std::vector<std::vector<std::string>>{{dir, "--add-users", "1"}, {dir, "--remove-user", "participant1"}}) {
            const auto refused = runRoomd(args);
            EXPECT_EQ(refused.exitCode, 1) << args[1];
            EXPECT_TRUE(refused.out.empty()) << refused.out;
        }
        server.stop(signal);
        const auto added = runRoomd({dir, "--add-users", "1"});
        EXPECT_EQ(added.exitCode, 0) << signal;
        EXPECT_EQ(linesOf(added.out), 1);
    }
    roomd::TStore store(folder.dir() / "rooms.sqlite");
    EXPECT_TRUE(store.findAccount("participant1"));
}
