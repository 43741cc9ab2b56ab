#pragma once
// The unframed version check that opens every connection to the room server: our version record goes out,
// the server's header (and its own version record) comes back. The login and the other channels send their
// channel marker after it; the connection check stops there. Plain C++ over net and wire; any thread.

#include "net/TcpClient.h"
#include "wire/MessageHeader.h"

#include <cstdint>
#include <functional>
#include <string>

namespace protocol {

/// The status a room server answers with when our version is not its own.
inline constexpr std::uint16_t kVersionMismatchStatus = 21;

/// The peer's answer to our version record.
struct VersionAnswer {
    wire::MessageHeader header;
    /// False when the header is not one a room server sends (command 0, no payload or exactly one version
    /// record): the peer is something else, and nothing after the header was read.
    bool fromRoomServer = false;
    /// The server's version; "unknown" when it sent no record.
    std::string serverVersion = "unknown";
};

/// Exactly n bytes from the connection; throws net::NetError.
wire::Bytes readBytes(net::TcpClient& connection, std::size_t n);

/// Reads an answer through read(n), which returns exactly n bytes or throws: the header, then the version
/// record when a room-server header announces one. Bounded: never asks for more than the two records.
VersionAnswer readVersionAnswer(const std::function<wire::Bytes(std::size_t)>& read);

/// Sends our version record on a freshly connected socket and reads the answer, each read waiting at most
/// readTimeoutMs; the read time-out is none again afterwards. Throws net::NetError when the connection fails
/// or the peer goes silent.
VersionAnswer exchangeVersion(net::TcpClient& connection, int readTimeoutMs);

/// The version check of a channel: exchangeVersion, then the channel marker (4 bytes, big-endian) when the server
/// accepted. Returns the server's status, 33 for any failure and for a peer that is no room server; serverVersion
/// receives the server's version ("unknown" when it sent none). Never throws.
std::uint16_t checkChannelVersion(net::TcpClient& connection, std::uint32_t marker, int readTimeoutMs,
                                  std::string& serverVersion);

} // namespace protocol
