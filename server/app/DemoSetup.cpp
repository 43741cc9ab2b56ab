#include "server/app/DemoSetup.h"

#include "server/config/ServerConfig.h"
#include "server/store/Passwords.h"
#include "server/store/Store.h"

#include <fstream>
#include <stdexcept>

namespace roomd {

namespace {

// One account to create: role becomes the account's role, and also its role in the demo room when
// it is at least 1000.
struct TDemoAccount {
    const char* userName;
    const char* shortName;
    const char* fullName;
    std::int32_t role;
};

// Only the first entry reaches 1000, so only it is given a role in the demo room by the loop
// below.
constexpr TDemoAccount kAccounts[] = {
    {"moderator", "Mod", "Demo Moderator", 1000},
    {"participant1", "Ann", "Demo Participant One", 0},
    {"participant2", "Ben", "Demo Participant Two", 0},
};

} // namespace

std::vector<std::string> initDemo(const std::filesystem::path& dir, std::optional<std::uint16_t> port,
                                  const std::optional<std::filesystem::path>& configFile) {
    TServerConfig config;
    if (configFile) {
        config = TServerConfig::load(*configFile);
    } else {
        // The links point at 127.0.0.1, so the demo listens there only; change listen_address to serve others.
        config.listenAddress = "127.0.0.1";
    }
    // Example: port 9000 gives ports {9000} and httpPort 9001; port 0 gives httpPort 0 rather than
    // 1, and 65535 gives 0 rather than wrapping.
    if (port) {
        config.ports = {*port};
        config.httpPort = *port == 0 || *port == 65535 ? 0 : static_cast<std::uint16_t>(*port + 1);
    }
    const auto ownConfig = dir / TServerConfig::kFileName;
    // With an outside configFile no roomd.conf is written here, so only an existing database
    // blocks; its name comes from the resolved configuration.
    if ((!configFile && std::filesystem::exists(ownConfig)) || std::filesystem::exists(dir / config.database))
        throw std::runtime_error(dir.string() + " already holds a room server");
    std::filesystem::create_directories(dir / config.userImages);
    if (!configFile) {
        std::ofstream out(ownConfig, std::ios::binary);
        out << config.toText();
        if (!out)
            throw std::runtime_error("cannot write " + ownConfig.string());
    }

    // Opened only after the checks above, so the room and accounts go into a database this call
    // created.
    TStore store(dir / config.database);
    TRoomInfo room;
    room.number = kDemoRoom;
    room.name = "Demo Classroom";
    room.talkerLimit = 2;
    room.permissionFlag1099 = 1; // moderators may share their screen
    room.breakoutAllowed = true;
    // The demo shows every feature, the recorder included.
    room.recordingAllowed = true;
    // Moderators may broadcast their webcams.
    room.permissionFlag1354 = 1;
    store.addRoom(room);

    std::vector<std::string> links;
    for (const auto& a : kAccounts) {
        const std::string password = randomPassword();
        TAccount account;
        account.userName = a.userName;
        account.passwordHash = hashPassword(password);
        account.shortName = a.shortName;
        account.fullName = a.fullName;
        account.accountRole = a.role;
        // The id the store hands back is what binds the account to the demo room.
        const std::int32_t id = store.addAccount(account);
        if (a.role >= 1000)
            store.setRoomRole(id, kDemoRoom, a.role);
        // Uses ports.front(); parse() refuses an empty port list and the default holds one port.
        links.push_back("AUR7JOIN://127.0.0.1," + std::to_string(config.ports.front()) + "," + a.userName + "," +
                        password + "," + std::to_string(kDemoRoom) + "/");
    }
    return links;
}

} // namespace roomd
