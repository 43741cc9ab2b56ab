/*
 * A loopback TCP peer for tests that serves one client on a background thread. The constructor
 * binds an ephemeral port and starts serve. serve accepts a single connection, reads a fixed-size
 * version record and answers with the chosen status. It then reads a big-endian marker and the
 * join bytes and answers with the join status. After that it stores every header-plus-payload
 * frame under m_lock, where the accessors copy them out. The destructor sets m_stopping, shuts the
 * sockets down, joins the thread and only then closes the descriptors.
 */
#include "voice/FakeVoiceServer.h"

#include "support/SessionClient.h"
#include "wire/VoiceRecords.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace voicetest {

namespace {

constexpr std::size_t kVersionRecordBytes = 32;

// A reply is a bare header whose only set field is the status.
wire::Bytes answer(std::uint16_t status) {
    wire::MessageHeader h;
    h.status = status;
    return h.bytes();
}

} // namespace

FakeVoiceServer::FakeVoiceServer(std::uint16_t versionStatus, std::uint16_t joinStatus)
    : m_versionStatus(versionStatus), m_joinStatus(joinStatus) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The value-initialised address has port 0, so the kernel picks a free port and getsockname
    // reads it back into addr.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 4) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("fake voice server cannot listen");
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeVoiceServer::~FakeVoiceServer() {
    // The flag is set before shutdown so serve's accept loop ends within one poll timeout, and
    // join runs before close so the thread never reads a closed descriptor.
    m_stopping = true;
    dropClient();
    m_thread.join();
    ::close(m_listenFd);
    if (m_clientFd >= 0)
        ::close(m_clientFd);
}

std::uint32_t FakeVoiceServer::marker() const {
    std::lock_guard g(m_lock);
    return m_marker;
}

wire::Bytes FakeVoiceServer::join() const {
    std::lock_guard g(m_lock);
    return m_join;
}

std::vector<FakeVoiceServer::Frame> FakeVoiceServer::frames() const {
    std::lock_guard g(m_lock);
    return m_frames;
}

std::vector<FakeVoiceServer::Frame> FakeVoiceServer::waitFrames(std::size_t count, int timeoutMs) {
    testing_support::waitUntil([&] { return frames().size() >= count; }, timeoutMs);
    return frames();
}

void FakeVoiceServer::send(const wire::Bytes& bytes) {
    if (!writeAll(bytes))
        throw std::runtime_error("fake voice server cannot send");
}

bool FakeVoiceServer::writeAll(const wire::Bytes& bytes) {
    const std::uint8_t* p = bytes.data();
    for (std::size_t left = bytes.size(); left > 0;) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; with no client
        // yet the descriptor is -1 and this fails too.
        const ssize_t n = ::send(m_clientFd, p, left, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

void FakeVoiceServer::dropClient() {
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_clientFd >= 0)
        ::shutdown(m_clientFd, SHUT_RDWR);
}

bool FakeVoiceServer::readExact(void* buffer, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        const ssize_t r = ::recv(m_clientFd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}

void FakeVoiceServer::serve() {
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 50 ms timeout lets the loop recheck m_stopping.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        m_clientFd = ::accept(m_listenFd, nullptr, nullptr);
        if (m_clientFd >= 0)
            break;
    }
    if (m_clientFd < 0)
        return;
    m_accepted = true;
    std::uint8_t version[kVersionRecordBytes];
    if (!readExact(version, sizeof version))
        return;
    // A nonzero version status is still written, but the handshake then stops there.
    if (!writeAll(answer(m_versionStatus)) || m_versionStatus != 0)
        return;
    std::uint8_t marker[4];
    wire::Bytes join(wire::VoiceJoinRecord::kSize + wire::VoiceJoinRecord::kRoomBytes);
    if (!readExact(marker, sizeof marker) || !readExact(join.data(), join.size()))
        return;
    {
        std::lock_guard g(m_lock);
        m_marker = wire::ByteReader(marker).u32be();
        m_join = join;
    }
    if (!writeAll(answer(m_joinStatus)))
        return;
    for (;;) {
        Frame f;
        f.headerBytes.resize(wire::MessageHeader::kSize);
        if (!readExact(f.headerBytes.data(), f.headerBytes.size()))
            return;
        f.header = wire::MessageHeader::parse(f.headerBytes);
        // A negative length reads no payload: length -7 gives an empty payload.
        f.payload.resize(std::size_t(std::max(f.header.length, 0)));
        if (!readExact(f.payload.data(), f.payload.size()))
            return;
        std::lock_guard g(m_lock);
        m_frames.push_back(std::move(f));
    }
}

} // namespace voicetest
