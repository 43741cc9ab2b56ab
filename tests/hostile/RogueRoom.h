#pragma once
// A room server gone bad, for the client's side of faults: it stands between clients and a real aulora-roomd on
// loopback, lets the version check and the login through untouched, and then does to the server's frames on
// the chosen channel what the test arms it with. Disarmed it is a faithful relay again, so a client that
// reconnects finds a sane server. Plain POSIX sockets and threads; nothing of the client is used.

#include "wire/Bytes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostile {

/// The channel markers a connection announces after its version check.
enum class Channel : std::uint32_t { Main = 250, Voice = 251, Video = 252, Transfer = 253 };

enum class Attack {
    None,     ///< relay every frame as it came
    Truncate, ///< the next frame stops halfway, and the connection closes
    Oversize, ///< the next frame claims more bytes than any frame may have
    Reorder,  ///< every two frames swap places
    Random,   ///< well-framed frames of random codes and bytes go before every real one
    Garbage,  ///< random bytes where the next frame should be, then the connection closes
    Stall,    ///< the next frame stops halfway and nothing more comes, on an open connection
};

class TRogueRoom {
public:
    /// Listens on an ephemeral loopback port and relays to the server on serverPort.
    explicit TRogueRoom(int serverPort);
    ~TRogueRoom();
    TRogueRoom(const TRogueRoom&) = delete;
    TRogueRoom& operator=(const TRogueRoom&) = delete;

    int port() const { return m_port; }
    /// What the server's frames on a channel suffer from now on, on open and new connections alike.
    void arm(Channel channel, Attack attack);
    /// Disarms every channel.
    void disarm();
    /// While on, new connections are accepted and closed before a byte is read.
    void refuse(bool on) { m_refusing = on; }
    /// Frames (real or made up) that went out mangled so far.
    int attacked() const { return m_attacked; }
    /// Connections that announced the channel so far.
    int connections(Channel channel) const;

private:
    struct Link;

    void acceptLoop();
    void relayToServer(const std::shared_ptr<Link>& link);
    void relayToClient(const std::shared_ptr<Link>& link);
    static void drain(const std::shared_ptr<Link>& link);
    void capture(std::uint32_t marker, const wire::Bytes& frame);
    Attack attackOn(std::uint32_t marker) const;

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_attacked{0};
    std::atomic<int> m_captured{0};
    mutable std::mutex m_lock; ///< guards m_attacks, m_links, m_threads and m_seen
    std::map<std::uint32_t, Attack> m_attacks;
    std::map<std::uint32_t, int> m_seen;
    std::vector<std::shared_ptr<Link>> m_links;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace hostile
