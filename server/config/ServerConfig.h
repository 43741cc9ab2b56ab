#pragma once
// The server's configuration file, "roomd.conf" in the data folder: one "key = value" per line, '#' comments.

#include "server/net/Admission.h"
#include "server/session/Traffic.h"
#include "server/store/Passwords.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

/// A configuration that cannot be used; the text names the line and the problem.
class TConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TServerConfig {
    static constexpr const char* kFileName = "roomd.conf";

    /// Ports of the room protocol; 0 = an ephemeral port.
    std::vector<std::uint16_t> ports{9910};
    /// Port of the picture endpoint; 0 = an ephemeral port.
    std::uint16_t httpPort = 9911;
    std::string listenAddress = "0.0.0.0";
    /// A connection whose unsent bytes that must arrive pass this bound is closed, so a client that stops
    /// reading cannot make the server hold an ever growing queue for it. At 2 Mbit/s the default drains in 32 s.
    std::size_t maxQueueBytes = 8 * 1024 * 1024;
    std::chrono::seconds pingInterval{60};
    /// Whiteboards a room may hold, its default board included; a further new board is refused.
    std::size_t maxBoards = 20;
    /// Objects and bytes all boards of a room may hold together.
    std::size_t roomMaxObjects = 200000;
    std::size_t roomMaxBoardBytes = 32 * 1024 * 1024;
    /// A room nobody has been in for this long is freed with its boards and chat history.
    std::chrono::seconds emptyRoomTimeout{3600};
    /// A breakout room nobody has been in for this long is removed, its stored room included.
    std::chrono::seconds breakoutIdle{600};
    /// Time allowed from accept until a main connection is logged in (and for a closing connection to drain).
    std::chrono::seconds handshakeTimeout{30};
    /// Time allowed for a frame to arrive whole once it has begun.
    std::chrono::seconds frameTimeout{30};
    /// Connection caps; the server lowers the totals further to fit its descriptor limit.
    TAdmission::TLimits admission;
    /// Password checks waiting for a worker, in all and from one address; more are refused at once. As large
    /// as the caps on connections not signed in, so a busy server makes logins wait but never refuses them.
    std::size_t signInQueue = 1024;
    std::size_t signInQueuePerAddress = 64;
    /// The cost of password hashes made from now on; older hashes are made again at the next right login.
    TPasswordCost passwordCost;
    /// Connections to the picture endpoint, in all and from one address.
    std::size_t httpMaxConnections = 512;
    std::size_t httpMaxConnectionsPerAddress = 32;
    /// What one member may send, per class of codes.
    TTrafficLimits traffic;
    /// Library quotas: one uploaded file, and every file of a room together, in MiB.
    std::size_t maxFileMb = 100;
    std::size_t maxRoomMb = 1000;
    /// File names inside the data folder.
    std::string database = "rooms.sqlite";
    std::string userImages = "userimages";
    /// The folder of the rooms' library files.
    std::string library = "library";
    /// Sent with the startup information when not empty.
    std::string startupFile;

    /// Parses the text of a configuration file; missing keys keep their defaults.
    static TServerConfig parse(std::string_view text);
    static TServerConfig load(const std::filesystem::path& file);
    /// The file text that parse() reads back to the same values, every key included.
    std::string toText() const;
};

/// True for a name that stays inside the folder it is joined to: not empty, no separator, not "." or "..".
bool isPlainFileName(std::string_view name);

} // namespace roomd
