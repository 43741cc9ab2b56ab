/*
 * Speaks the server's protocol over a blocking loopback TCP socket. The constructor connects,
 * optionally with a set receive buffer and a bound source address. login sends the version record,
 * the main-channel marker and the login record, then keeps the user id; enterRoom keeps the room.
 * sendFrame stamps both into each header. Every read goes through readSome, which polls with
 * m_timeoutMs and throws on silence, so reads fail instead of hanging. joinVoice and joinVideo
 * open a media channel instead of the main one and adopt the id and room on success.
 */
#include "kit/RawClient.h"

#include "wire/TextRecord.h"
#include "wire/VoiceRecords.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace roomdtest {

TRawClient::TRawClient(std::uint16_t port, int receiveBufferBytes, const char* sourceAddress) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error("socket failed");
    // SO_RCVBUF is set before connect so the smaller buffer applies from the handshake on.
    if (receiveBufferBytes > 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    if (sourceAddress) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &source.sin_addr);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(m_fd);
            throw std::runtime_error(std::string("cannot bind to ") + sourceAddress);
        }
    }
    const int one = 1;
    // TCP_NODELAY sends small frames at once instead of holding them back to merge.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(m_fd);
        throw std::runtime_error("connect failed");
    }
}

TRawClient::~TRawClient() {
    close(m_fd);
}

void TRawClient::sendBytes(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test process. Any failed send throws.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        sent += static_cast<std::size_t>(n);
    }
}

void TRawClient::sendVersion(const std::string& version) {
    wire::VersionRecord v;
    v.setVersion(version);
    v.setReleaseDate("Jun-01-2011");
    wire::ByteWriter w;
    v.write(w);
    sendBytes(w.buffer());
}

void TRawClient::sendMarker(std::uint32_t marker) {
    wire::ByteWriter w;
    w.u32be(marker);
    sendBytes(w.buffer());
}

void TRawClient::sendLogin(const std::string& userName, const std::string& password) {
    wire::LoginRecord l;
    l.setUserName(userName);
    l.setPassword(password);
    wire::ByteWriter w;
    l.write(w);
    sendBytes(w.buffer());
}

void TRawClient::sendFrame(std::uint16_t command, std::span<const std::uint8_t> payload) {
    // The header carries the user id and room kept by login, enterRoom and joined.
    auto h = wire::buildHeader(command, m_userId, m_room);
    h.length = static_cast<std::int32_t>(payload.size());
    sendBytes(wire::buildFrame(h, payload));
}

// Reads up to n bytes; false on close. Throws when nothing arrives within the timeout.
bool TRawClient::readSome(std::uint8_t* into, std::size_t n, std::size_t& got) {
    pollfd p{m_fd, POLLIN, 0};
    // A timeout or poll error throws. A recv result of 0, an orderly close, returns false.
    if (poll(&p, 1, m_timeoutMs) <= 0)
        throw std::runtime_error("no data from the server in time");
    const ssize_t r = recv(m_fd, into, n, 0);
    if (r <= 0)
        return false;
    got = static_cast<std::size_t>(r);
    return true;
}

wire::Bytes TRawClient::readExact(std::size_t n) {
    wire::Bytes out(n);
    std::size_t have = 0;
    while (have < n) {
        std::size_t got = 0;
        if (!readSome(out.data() + have, n - have, got))
            throw std::runtime_error("connection closed by the server");
        have += got;
    }
    return out;
}

wire::MessageHeader TRawClient::readHeader() {
    return wire::MessageHeader::parse(readExact(wire::MessageHeader::kSize));
}

TFrameIn TRawClient::readFrame() {
    TFrameIn f;
    f.header = readHeader();
    // The payload length comes from the header just read.
    f.payload = readExact(static_cast<std::size_t>(f.header.length));
    return f;
}

std::optional<TFrameIn> TRawClient::tryReadFrame(int waitMs) {
    pollfd p{m_fd, POLLIN, 0};
    // Only the first byte is awaited for waitMs; after that readFrame applies the normal timeout
    // and can throw.
    if (poll(&p, 1, waitMs) <= 0)
        return std::nullopt;
    return readFrame();
}

bool TRawClient::waitClosed() {
    // Discards everything received. Returns true on close, or false if the timeout passes with no
    // data.
    std::uint8_t buf[65536];
    for (;;) {
        std::size_t got = 0;
        try {
            if (!readSome(buf, sizeof buf, got))
                return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
}

wire::MessageHeader TRawClient::login(const std::string& userName, const std::string& password) {
    sendVersion("7.3");
    const auto versionReply = readHeader();
    // The version reply's payload is read before the status check, so the stream stays aligned at
    // the next header.
    readExact(static_cast<std::size_t>(versionReply.length));
    if (versionReply.status != 0)
        throw std::runtime_error("version refused");
    sendMarker(wire::MainChannel);
    sendLogin(userName, password);
    const auto reply = readHeader();
    // Only a zero status reads the user record and sets the user id.
    if (reply.status == 0) {
        const auto record = readExact(static_cast<std::size_t>(reply.length));
        wire::ByteReader r(record);
        m_user.read(r);
        m_userId = m_user.userId();
    }
    return reply;
}

TFrameIn TRawClient::enterRoom(std::int32_t room) {
    wire::ByteWriter w;
    w.i32(room);
    // Code 75 carries the room as an i32.
    sendFrame(75, w.buffer());
    auto reply = readFrame();
    // The room is kept as a 16-bit value, and only after a successful entry.
    if (reply.header.status == 0)
        m_room = static_cast<std::int16_t>(room);
    return reply;
}

void TRawClient::openChannel(std::uint32_t marker) {
    sendVersion("7.3");
    const auto versionReply = readHeader();
    // The version reply is read and dropped whatever its status.
    readExact(static_cast<std::size_t>(versionReply.length));
    sendMarker(marker);
}

wire::MessageHeader TRawClient::joined(const wire::MessageHeader& answer, std::int32_t userId, std::int16_t room) {
    // The id and room are adopted only on a zero status; otherwise they stay as they were.
    if (answer.status == 0) {
        m_userId = userId;
        m_room = room;
    }
    return answer;
}

namespace {

// The join record and the room, as both media channels begin.
wire::ByteWriter joinRecord(std::int32_t userId, const std::string& password, std::int16_t room) {
    wire::VoiceJoinRecord join;
    join.setUserId(userId);
    join.setPassword(password);
    wire::ByteWriter w;
    join.write(w);
    // The room is appended as an i16 after the join record.
    w.i16(room);
    return w;
}

} // namespace

wire::MessageHeader TRawClient::joinVoice(std::int32_t userId, const std::string& password, std::int16_t room) {
    openChannel(wire::VoiceChannel);
    // The voice join goes out as raw bytes without a frame header, and the answer is read as a
    // bare header.
    sendBytes(joinRecord(userId, password, room).buffer());
    return joined(readHeader(), userId, room);
}

wire::MessageHeader TRawClient::joinVideo(std::int32_t userId, const std::string& password, std::int16_t room,
                                          std::int32_t role) {
    openChannel(wire::VideoChannel);
    wire::ByteWriter w = joinRecord(userId, password, room);
    // Video adds the role after the room and wraps everything in a code-106 frame whose length is
    // the record's size.
    w.i32(role);
    auto h = wire::buildHeader(106, userId, room);
    h.length = static_cast<std::int32_t>(w.size());
    sendBytes(wire::buildFrame(h, w.buffer()));
    return joined(readHeader(), userId, room);
}

wire::Bytes chatPayload(std::int32_t fromId, std::int32_t toId, std::int16_t room, const std::u16string& text,
                        std::uint16_t kind) {
    const auto record = wire::makeTextRecord(fromId, toId, room, {text}, kind);
    // The writer is sized to the record's wire size before writing.
    wire::ByteWriter w(record.wireSize());
    record.write(w);
    return w.take();
}

} // namespace roomdtest
