/*
 * Relays TCP connections on loopback between a client and a real room server while mangling what
 * the server sends back. acceptLoop accepts each client, opens a matching server connection and
 * starts two threads per Link. relayToServer copies the client's bytes unchanged, after noting the
 * four-byte channel marker that follows the 32-byte version block. relayToClient reads the
 * server's frames by their header length and applies whatever attack is armed for that link's
 * marker at the moment each frame arrives. m_lock guards the armed attacks, per-channel connection
 * counts, links and threads, which the destructor shuts down and joins.
 */
#include "hostile/RogueRoom.h"

#include "wire/MessageCodes.h"
#include "wire/MessageHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>

namespace hostile {

namespace {

// Moves all n bytes with one call of recv or send after another; false when the peer closed or failed.
template <class Transfer>
bool allOf(std::size_t n, Transfer&& transfer) {
    // A partial transfer continues from the offset reached, e.g. a send of 100 bytes returning 60
    // is followed by one for the remaining 40; EINTR retries, while 0 (peer closed) or another
    // error gives false.
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = transfer(done, n - done);
        if (r <= 0) {
            if (r < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool readExact(int fd, void* buf, std::size_t n) {
    return allOf(n,
                 [&](std::size_t at, std::size_t left) { return ::recv(fd, static_cast<char*>(buf) + at, left, 0); });
}

bool writeAll(int fd, const void* buf, std::size_t n) {
    return allOf(n, [&](std::size_t at, std::size_t left) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
        // which would end the whole test process.
        return ::send(fd, static_cast<const char*>(buf) + at, left, MSG_NOSIGNAL);
    });
}

bool writeAll(int fd, const wire::Bytes& bytes) {
    return writeAll(fd, bytes.data(), bytes.size());
}

// The frame length sits in header bytes 16 to 19 and is copied in host byte order; setLength
// writes the same place.
std::int32_t lengthOf(const std::uint8_t* header) {
    std::int32_t length;
    std::memcpy(&length, header + 16, 4);
    return length;
}

void setLength(wire::Bytes& frame, std::int32_t length) {
    std::memcpy(frame.data() + 16, &length, 4);
}

// Codes whose lawful effect would undo what the tests look at (ending the session, choosing or moving to another
// room, clearing the chat): random bytes under them prove nothing about surviving bad input.
const std::set<int> kUndoingCodes = {wire::code(wire::Msg::msgKick),
                                     wire::code(wire::Msg::msgRoomList),
                                     wire::code(wire::Msg::msgRoomEnter),
                                     wire::code(wire::Msg::msgChatClear),
                                     133,
                                     134,
                                     135,
                                     136,
                                     137,
                                     140};

// Builds a frame that is well framed (its length matches its body) but has random content: a
// command from 1 to 200 outside kUndoingCodes, rerolled until it is.
wire::Bytes randomFrame(std::mt19937& rng) {
    int command = 0;
    do
        command = 1 + static_cast<int>(rng() % 200);
    while (kUndoingCodes.count(command));
    wire::MessageHeader h;
    h.command = static_cast<std::uint16_t>(command);
    h.userId = static_cast<std::int32_t>(rng() % 8);
    h.room = 1001;
    // About one frame in eight gets a nonzero status.
    h.status = rng() % 8 == 0 ? static_cast<std::uint16_t>(rng() % 60) : 0;
    const std::size_t size = rng() % 3 == 0 ? rng() % 16 : rng() % 2048;
    // About one frame in sixteen gets a negative length from -1 to -100 and then no body;
    // otherwise the body is under 16 bytes one time in three, else under 2048.
    h.length = rng() % 16 == 0 ? -1 - static_cast<std::int32_t>(rng() % 100) : static_cast<std::int32_t>(size);
    wire::Bytes frame = h.bytes();
    if (h.length > 0)
        for (std::size_t i = 0; i < size; ++i)
            frame.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng()));
    return frame;
}

} // namespace

// Both sockets of one relayed connection; marker is written by relayToServer and read by
// relayToClient, hence atomic.
struct TRogueRoom::Link {
    int client = -1;
    int server = -1;
    std::atomic<std::uint32_t> marker{0};
    std::atomic<bool> closed{false};

    void close() {
        // exchange makes only the first call shut the sockets down; shutdown rather than close
        // wakes a thread blocked in recv with 0, while the descriptors stay valid until the last
        // shared_ptr drops and the destructor closes them.
        if (!closed.exchange(true)) {
            ::shutdown(client, SHUT_RDWR);
            ::shutdown(server, SHUT_RDWR);
        }
    }
    ~Link() {
        ::close(client);
        ::close(server);
    }
};

// The address has port 0 from value-initialisation, so the kernel picks a free port, which
// getsockname then reads back; any failure throws.
TRogueRoom::TRogueRoom(int serverPort) : m_serverPort(serverPort) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        throw std::runtime_error("the rogue room cannot listen");
    m_port = ntohs(a.sin_port);
    // The acceptor starts only after m_port is set, since relayToClient reads it.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TRogueRoom::~TRogueRoom() {
    m_stopping = true;
    // acceptLoop sees m_stopping within one 50 ms poll; joining it before taking the lock means no
    // new links or threads can be added below.
    m_acceptor.join();
    ::close(m_listen);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        for (auto& link : m_links)
            link->close();
        // Threads are joined outside the lock because relay threads take m_lock themselves
        // (attackOn, m_seen) and would otherwise deadlock.
        threads.swap(m_threads);
    }
    for (auto& t : threads)
        t.join();
}

void TRogueRoom::arm(Channel channel, Attack attack) {
    std::lock_guard lock(m_lock);
    // Keyed by channel marker; relayToClient looks the attack up per frame, so connections already
    // open are affected from their next frame.
    m_attacks[static_cast<std::uint32_t>(channel)] = attack;
}

void TRogueRoom::disarm() {
    std::lock_guard lock(m_lock);
    m_attacks.clear();
}

int TRogueRoom::connections(Channel channel) const {
    std::lock_guard lock(m_lock);
    // Counts connections that got as far as sending a marker.
    const auto it = m_seen.find(static_cast<std::uint32_t>(channel));
    return it == m_seen.end() ? 0 : it->second;
}

Attack TRogueRoom::attackOn(std::uint32_t marker) const {
    std::lock_guard lock(m_lock);
    const auto it = m_attacks.find(marker);
    return it == m_attacks.end() ? Attack::None : it->second;
}

void TRogueRoom::acceptLoop() {
    while (!m_stopping) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A refused client is accepted and closed at once, so it sees the connection end rather
        // than a timeout.
        if (m_refusing) {
            ::close(client);
            continue;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(m_serverPort));
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        // TCP_NODELAY on both sides stops small frames from being held back by Nagle's algorithm.
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = server;
        // The lock is held while the link and its threads are added, so the destructor either sees
        // them or they are never started.
        std::lock_guard lock(m_lock);
        m_links.push_back(link);
        m_threads.emplace_back([this, link] { relayToServer(link); });
        m_threads.emplace_back([this, link] { relayToClient(link); });
    }
}

// The client's side passes unchanged; only its channel marker is noted on the way.
void TRogueRoom::relayToServer(const std::shared_ptr<Link>& link) {
    std::uint8_t version[32];
    std::uint8_t marker[4];
    if (!readExact(link->client, version, sizeof version) || !writeAll(link->server, version, sizeof version) ||
        !readExact(link->client, marker, sizeof marker)) {
        link->close();
        return;
    }
    // The marker is read big-endian: bytes 01 02 03 04 give 0x01020304.
    const std::uint32_t channel = std::uint32_t(marker[0]) << 24 | marker[1] << 16 | marker[2] << 8 | marker[3];
    link->marker = channel;
    {
        std::lock_guard lock(m_lock);
        // Counted before the marker is forwarded, so connections(...) includes channels the server
        // then rejects.
        ++m_seen[channel];
    }
    char buf[16384];
    if (writeAll(link->server, marker, sizeof marker)) {
        for (;;) {
            const ssize_t r = ::recv(link->client, buf, sizeof buf, 0);
            if (r <= 0 || !writeAll(link->server, buf, static_cast<std::size_t>(r)))
                break;
        }
    }
    // Ending either direction shuts down both sockets, which ends the other thread's blocking read
    // too.
    link->close();
}

// With AULORA_CAPTURE_DIR set, every frame the server sends after the version check is kept as
// DIR/<channel>-<code>/<n>.bin: real traffic to seed the fuzz targets' corpora with.
void TRogueRoom::capture(std::uint32_t marker, const wire::Bytes& frame) {
    // The variable is read once per process; unset means nothing is written.
    static const char* const folder = std::getenv("AULORA_CAPTURE_DIR");
    if (!folder)
        return;
    const std::filesystem::path dir =
        std::filesystem::path(folder) / (std::to_string(marker) + "-" + std::to_string(frame[0] | frame[1] << 8));
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    // m_captured is shared by all channels, so file numbers do not repeat across folders.
    std::ofstream(dir / (std::to_string(++m_captured) + ".bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
}

// Nothing more goes to the client; the server's side is still read so that it never notices.
void TRogueRoom::drain(const std::shared_ptr<Link>& link) {
    char buf[16384];
    // Runs until the server closes or close() shuts the socket down.
    while (::recv(link->server, buf, sizeof buf, 0) > 0) {
    }
}

void TRogueRoom::relayToClient(const std::shared_ptr<Link>& link) {
    // Seeded from the link's client descriptor and the listening port, so links open at the same
    // time get different random sequences.
    std::mt19937 rng(static_cast<std::uint32_t>(link->client * 7919 + m_port));
    wire::Bytes held; // a frame kept back by Reorder
    auto readFrame = [&](wire::Bytes& frame) {
        frame.resize(wire::MessageHeader::kSize);
        if (!readExact(link->server, frame.data(), frame.size()))
            return false;
        const std::int32_t length = lengthOf(frame.data());
        // A length over kMaxFrameLength ends the link without forwarding anything; a negative
        // length is read as a header with no body.
        if (length > wire::kMaxFrameLength)
            return false;
        frame.resize(wire::MessageHeader::kSize + static_cast<std::size_t>(std::max(length, 0)));
        return readExact(link->server, frame.data() + wire::MessageHeader::kSize,
                         frame.size() - wire::MessageHeader::kSize);
    };
    wire::Bytes frame;
    // The version answer is a header and a record like any frame, and is never attacked.
    bool open = readFrame(frame) && writeAll(link->client, frame);
    while (open && readFrame(frame)) {
        capture(link->marker, frame);
        // Looked up for every frame, so arm and disarm take effect in the middle of a connection.
        const Attack attack = attackOn(link->marker);
        // Header plus half the body, e.g. a 100-byte body cuts after 50 of its bytes; a frame
        // without a body is cut inside its header.
        const std::size_t half = frame.size() > wire::MessageHeader::kSize
                                     ? wire::MessageHeader::kSize + (frame.size() - wire::MessageHeader::kSize) / 2
                                     : wire::MessageHeader::kSize / 2;
        // Reorder is counted only when it actually swaps a pair, below.
        if (attack != Attack::None && attack != Attack::Reorder)
            ++m_attacked;
        switch (attack) {
        case Attack::None:
            // A frame held back by Reorder is sent ahead of the current one, so disarming does not
            // lose it.
            open = (held.empty() || writeAll(link->client, held)) && writeAll(link->client, frame);
            held.clear();
            break;
        case Attack::Truncate:
            // The client gets half a frame and then the end of the connection.
            writeAll(link->client, frame.data(), half);
            open = false;
            break;
        case Attack::Oversize:
            // The connection stays open: the client must give up on the length alone.
            setLength(frame, wire::kMaxFrameLength + 1);
            // After the oversized header the link stays open and silent while the server side is
            // drained, until the client gives up and closes.
            writeAll(link->client, frame);
            drain(link);
            open = false;
            break;
        case Attack::Reorder:
            // Frames go out in swapped pairs: the first is held, then the second is sent before
            // it; with an odd count the last waits for the next frame.
            if (held.empty()) {
                held = frame;
            } else {
                ++m_attacked;
                open = writeAll(link->client, frame) && writeAll(link->client, held);
                held.clear();
            }
            break;
        case Attack::Random:
            // One to four random frames precede each real frame, which is still forwarded
            // afterwards.
            for (int i = 1 + static_cast<int>(rng() % 4); i > 0 && open; --i)
                open = writeAll(link->client, randomFrame(rng));
            open = open && writeAll(link->client, frame);
            break;
        case Attack::Garbage: {
            // 4096 random bytes with no framing, then the connection is closed.
            wire::Bytes junk(4096);
            for (auto& b : junk)
                b = static_cast<std::uint8_t>(rng());
            writeAll(link->client, junk);
            open = false;
            break;
        }
        case Attack::Stall:
            // Unlike Truncate, the connection stays open after the half frame, so only the
            // client's own timeout for a stalled frame can end it.
            writeAll(link->client, frame.data(), half);
            drain(link);
            open = false;
            break;
        }
    }
    // Shutting the link down here also stops relayToServer for the same connection.
    link->close();
}

} // namespace hostile
