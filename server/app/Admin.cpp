/*
 * Runs administrator commands against the data folder of a stopped server. runAdmin takes a
 * changing lock on the folder, builds a TAdmin that loads the configuration and opens the store,
 * then sends the command to one TAdmin method. split separates the --room and --moderator options
 * from the positional arguments, and integer checks every number, throwing TAdminUsageError on bad
 * input. Commands that make a password return one join line per account, built from the configured
 * listen address and first port.
 */
#include "server/app/Admin.h"

#include "server/app/DemoSetup.h"
#include "server/app/FolderLock.h"
#include "server/config/ServerConfig.h"
#include "server/store/Passwords.h"
#include "server/store/Store.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace roomd {

namespace {

// Room role stored for --moderator; every other account gets role 0.
constexpr std::int32_t kModeratorRole = 1000;
constexpr std::int32_t kMaxNewUsers = 100000;

// Parsed options; room stays kDemoRoom unless --room is given.
struct TArgs {
    std::vector<std::string> positional;
    std::int32_t room = kDemoRoom;
    bool moderator = false;
};

// The whole string must parse as a decimal within [min, max]: "12x", an empty string, a leading
// '+' or a value overflowing int32 all throw a usage error that names `what`.
std::int32_t integer(std::string_view s, std::int32_t min, std::int32_t max, const char* what) {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        throw TAdminUsageError(std::string(what) + " must be a number from " + std::to_string(min) + " to " +
                               std::to_string(max));
    return v;
}

// args[0] is the command and is skipped. Options may appear anywhere and a repeated --room keeps
// the last value. A trailing "--room" with no value is kept as a positional, so the count check
// rejects it. Example: {"--add-user", "bob", "--room", "5"} gives positional {"bob"} and room 5.
TArgs split(const std::vector<std::string>& args, std::size_t positional) {
    TArgs out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--room" && i + 1 < args.size())
            out.room = integer(args[++i], 1, 32767, "--room");
        else if (args[i] == "--moderator")
            out.moderator = true;
        else
            out.positional.push_back(args[i]);
    }
    if (out.positional.size() != positional)
        throw TAdminUsageError(args[0] + " needs " + std::to_string(positional) + " argument(s)");
    return out;
}

class TAdmin {
public:
    TAdmin(const std::filesystem::path& dir, const std::optional<std::filesystem::path>& configFile)
        : m_config(TServerConfig::load(configFile.value_or(dir / TServerConfig::kFileName))),
          m_store(dir / m_config.database) {}

    // Names are numbered from the store's last account id plus one: with last id 41 and count 3
    // they are member42, member43 and member44. The full name copies the user name.
    std::vector<std::string> addUsers(int count, std::int32_t room) {
        requireRoom(room);
        const std::int32_t first = m_store.lastAccountId() + 1;
        std::vector<TAccount> accounts(static_cast<std::size_t>(count));
        std::vector<std::string> passwords(accounts.size());
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            accounts[i].userName = "member" + std::to_string(first + static_cast<std::int32_t>(i));
            accounts[i].fullName = accounts[i].userName;
            passwords[i] = randomPassword();
        }
        // The slow hashing finishes before the store work starts, so the transaction only does
        // writes.
        hashAll(accounts, passwords);
        std::vector<std::string> links;
        // All accounts, their room roles and the returned lines are produced inside one
        // inTransaction call.
        m_store.inTransaction([&] {
            for (std::size_t i = 0; i < accounts.size(); ++i) {
                const std::int32_t id = m_store.addAccount(accounts[i]);
                m_store.setRoomRole(id, room, 0);
                links.push_back(link(accounts[i].userName, passwords[i], room));
            }
        });
        return links;
    }

    // Fails on an existing name before anything is written; the password is hashed on this thread.
    std::vector<std::string> addUser(const std::string& name, std::int32_t room, bool moderator) {
        requireRoom(room);
        if (m_store.findAccount(name))
            throw std::runtime_error("user '" + name + "' exists already");
        TAccount account;
        account.userName = name;
        account.fullName = name;
        const std::string password = randomPassword();
        account.passwordHash = hashPassword(password, m_config.passwordCost);
        const std::int32_t id = m_store.addAccount(account);
        m_store.setRoomRole(id, room, moderator ? kModeratorRole : 0);
        return {link(name, password, room)};
    }

    // The room only goes into the returned line; it is neither checked nor granted to the account.
    std::vector<std::string> setPassword(const std::string& name, std::int32_t room) {
        const auto account = m_store.findAccount(name);
        if (!account)
            throw std::runtime_error("no user '" + name + "'");
        const std::string password = randomPassword();
        m_store.setPasswordHash(account->id, hashPassword(password, m_config.passwordCost));
        return {link(name, password, room)};
    }

    // Prints nothing on success.
    std::vector<std::string> removeUser(const std::string& name) {
        if (!m_store.removeAccount(name))
            throw std::runtime_error("no user '" + name + "'");
        return {};
    }

    // The range of the number was already checked by runAdmin (kFirstMainRoomNumber to 32767).
    std::vector<std::string> addRoom(std::int32_t number, const std::string& name) {
        if (m_store.findRoom(number))
            throw std::runtime_error("room " + std::to_string(number) + " exists already");
        TRoomInfo room;
        room.number = number;
        room.name = name;
        m_store.addRoom(room);
        return {};
    }

    std::vector<std::string> removeRoom(std::int32_t number) {
        // A false result from the store is reported as the room not existing as a room of its own.
        if (!m_store.removeRoom(number))
            throw std::runtime_error("no room " + std::to_string(number) + " of its own");
        return {};
    }

    // The flag name must match exactly. The upper bound of the value depends on the flag: 3 for
    // access, 1 for the others.
    std::vector<std::string> setFlag(std::int32_t number, const std::string& flag, const std::string& value) {
        static const std::pair<const char*, TRoomFlag> kFlags[] = {{"private", TRoomFlag::Private},
                                                                   {"access", TRoomFlag::Access},
                                                                   {"breakout", TRoomFlag::BreakoutAllowed},
                                                                   {"recording", TRoomFlag::RecordingAllowed}};
        const auto found =
            std::find_if(std::begin(kFlags), std::end(kFlags), [&](const auto& f) { return flag == f.first; });
        if (found == std::end(kFlags))
            throw TAdminUsageError("room flags are private, access, breakout and recording");
        // Access states 0-3 (disabled, open, unavailable, expired); the others are yes (1) or no (0).
        const std::int32_t max = found->second == TRoomFlag::Access ? 3 : 1;
        // The value is validated before the store is touched; a false result means no room has
        // that number.
        if (!m_store.setRoomFlag(number, found->second, integer(value, 0, max, "the value")))
            throw std::runtime_error("no room " + std::to_string(number));
        return {};
    }

private:
    void requireRoom(std::int32_t room) {
        if (!m_store.findRoom(room))
            throw std::runtime_error("no room " + std::to_string(room));
    }

    // Hashing is slow by design: spread it over every core.
    void hashAll(std::vector<TAccount>& accounts, const std::vector<std::string>& passwords) {
        // hardware_concurrency may return 0, so at least one thread is used. Thread t hashes
        // indices t, t+threads and so on: with 4 threads and 10 accounts, thread 1 takes 1, 5 and
        // 9. Each element is written by one thread only, so no locking is needed.
        const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::size_t i = t; i < accounts.size(); i += threads)
                    accounts[i].passwordHash = hashPassword(passwords[i], m_config.passwordCost);
            });
        for (auto& w : workers)
            w.join();
    }

    // A wildcard listen address cannot be dialled, so the loopback address is used in its place.
    // The fields are host, first configured port, name, password and room, separated by commas and
    // ending in '/'. This requires at least one configured port.
    std::string link(const std::string& name, const std::string& password, std::int32_t room) const {
        const bool anyAddress = m_config.listenAddress == "0.0.0.0" || m_config.listenAddress == "::";
        const std::string host = anyAddress ? "127.0.0.1" : m_config.listenAddress;
        return "AUR7JOIN://" + host + "," + std::to_string(m_config.ports.front()) + "," + name + "," + password + "," +
               std::to_string(room) + "/";
    }

    // Must stay declared before m_store, whose constructor reads m_config.database.
    TServerConfig m_config;
    TStore m_store;
};

} // namespace

// Exact match only; an option with extra text after it is not an admin command.
bool isAdminCommand(std::string_view arg) {
    static constexpr std::string_view kCommands[] = {"--add-users", "--add-user",    "--set-password", "--remove-user",
                                                     "--add-room",  "--remove-room", "--room-flag"};
    return std::find(std::begin(kCommands), std::end(kCommands), arg) != std::end(kCommands);
}

std::vector<std::string> runAdmin(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                  const std::optional<std::filesystem::path>& configFile) {
    // args.at throws std::out_of_range on an empty list.
    const std::string& command = args.at(0);
    // The lock is held until runAdmin returns, covering the whole command.
    const TFolderLock lock(dir, TFolderLock::TUse::Changing);
    TAdmin admin(dir, configFile);
    if (command == "--add-users") {
        const TArgs a = split(args, 1);
        return admin.addUsers(integer(a.positional[0], 1, kMaxNewUsers, "--add-users"), a.room);
    }
    if (command == "--add-user") {
        const TArgs a = split(args, 1);
        return admin.addUser(a.positional[0], a.room, a.moderator);
    }
    if (command == "--set-password") {
        const TArgs a = split(args, 1);
        return admin.setPassword(a.positional[0], a.room);
    }
    if (command == "--remove-user")
        return admin.removeUser(split(args, 1).positional[0]);
    if (command == "--add-room") {
        const TArgs a = split(args, 2);
        // Only a new room is limited to numbers from kFirstMainRoomNumber; removal and flags
        // accept any room from 1.
        return admin.addRoom(integer(a.positional[0], kFirstMainRoomNumber, 32767, "the room"), a.positional[1]);
    }
    if (command == "--remove-room")
        return admin.removeRoom(integer(split(args, 1).positional[0], 1, 32767, "the room"));
    // Any command not matched above is treated as --room-flag, so callers must pass only options
    // that isAdminCommand accepts.
    const TArgs a = split(args, 3);
    return admin.setFlag(integer(a.positional[0], 1, 32767, "the room"), a.positional[1], a.positional[2]);
}

} // namespace roomd
