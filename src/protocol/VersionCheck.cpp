/*
 * Exchanges version records with a freshly connected peer before any framed traffic.
 * exchangeVersion writes the own record, then reads the peer's header, and its body when there is
 * one, through readVersionAnswer. checkChannelVersion turns the answer into a result code and
 * sends the channel marker only when that code is 0.
 */
#include "protocol/VersionCheck.h"

#include "protocol/WorkingFolders.h"
#include "wire/LoginRecords.h"

namespace protocol {

// A count of zero reads nothing and returns an empty buffer.
wire::Bytes readBytes(net::TcpClient& connection, std::size_t n) {
    wire::Bytes bytes(n);
    if (n)
        connection.readExact(bytes.data(), n);
    return bytes;
}

VersionAnswer readVersionAnswer(const std::function<wire::Bytes(std::size_t)>& read) {
    VersionAnswer answer;
    answer.header = wire::MessageHeader::parse(read(wire::MessageHeader::kSize));
    const auto length = answer.header.length;
    // A room server answers with command 0 and a length of either 0 or exactly one version record;
    // any other header leaves the body unread.
    answer.fromRoomServer =
        answer.header.command == 0 && (length == 0 || length == static_cast<std::int32_t>(wire::VersionRecord::kSize));
    if (answer.fromRoomServer && length > 0) {
        const wire::Bytes body = read(wire::VersionRecord::kSize);
        wire::VersionRecord theirs;
        wire::ByteReader r(body);
        theirs.read(r);
        answer.serverVersion = theirs.version();
    }
    return answer;
}

VersionAnswer exchangeVersion(net::TcpClient& connection, int readTimeoutMs) {
    wire::VersionRecord mine;
    mine.setVersion(kProductVersion);
    mine.setReleaseDate(kReleaseDate);
    connection.writeAll(mine.raw().data(), mine.raw().size());
    connection.setReadTimeout(readTimeoutMs);
    // The guard puts the read timeout back to 0 even when a read throws.
    struct ResetTimeout {
        net::TcpClient& c;
        ~ResetTimeout() { c.setReadTimeout(0); }
    } reset{connection};
    return readVersionAnswer([&connection](std::size_t n) { return readBytes(connection, n); });
}

std::uint16_t checkChannelVersion(net::TcpClient& connection, std::uint32_t marker, int readTimeoutMs,
                                  std::string& serverVersion) {
    // Stays "unknown" when the exchange throws before an answer arrives.
    serverVersion = "unknown";
    try {
        const VersionAnswer answer = exchangeVersion(connection, readTimeoutMs);
        serverVersion = answer.serverVersion;
        // A peer that is no room server gets no marker, and never the login record that would follow it.
        const std::uint16_t result = answer.fromRoomServer ? answer.header.status : 33;
        if (result == 0) {
            wire::ByteWriter w(4);
            w.u32be(marker);
            connection.writeAll(w.buffer().data(), 4);
        }
        return result;
    } catch (...) {
        return 33;
    }
}

} // namespace protocol
