#pragma once
// One accepted TCP connection: raw reads of the handshake, then frames, and a bounded outgoing queue.
//
// Threads: everything runs on the server's io thread. Other threads (password checks) hand results back with
// asio::post to executor(). The exception is writeQueued(), which a write helper may run while the io thread
// waits for it (TPendingWrites). Asynchronous operations hold a shared_ptr, so a connection lives until its last
// callback has run.
//
// Writes: frames are queued, and the queue is written at the end of the io loop's turn with one system call,
// straight from the queue when the kernel takes it all; only what it does not take waits for an asynchronous
// write.
//
// Memory: nothing is allocated for input while a connection is idle. It waits for the socket to become
// readable, reads into a buffer of the io thread and keeps only the bytes it could not handle yet.

#include "server/net/Channel.h"
#include "server/net/SendQueue.h"

#include <asio.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace roomd {

/// The address of a socket's peer, IPv4-mapped addresses as IPv4 ("?" when unknown): what per-address limits
/// count.
std::string peerAddress(const asio::ip::tcp::socket& socket);

struct TConnectionLimits {
    /// Unsent bytes of frames that must arrive; a connection whose backlog would pass this is closed.
    std::size_t maxQueueBytes = 8 * 1024 * 1024;
    std::chrono::seconds drainTimeout{30};
    /// A frame that has begun to arrive must be complete within this time.
    std::chrono::seconds frameTimeout{30};
};

class TPendingWrites;

class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    using Ptr = std::shared_ptr<TConnection>;
    using Clock = std::chrono::steady_clock;
    /// Receives exactly the bytes asked for; the view is valid during the call only.
    using RawHandler = std::function<void(std::span<const std::uint8_t>)>;
    using ClosedHandler = std::function<void(TConnection&)>;

    /// Without pendingWrites, every send is written at once.
    TConnection(asio::ip::tcp::socket socket, std::uint64_t id, TConnectionLimits limits,
                TPendingWrites* pendingWrites = nullptr);

    std::uint64_t id() const { return m_id; }
    /// "address:port" of the peer, for log lines.
    const std::string& peer() const { return m_peer; }
    /// The peer's address alone (IPv4-mapped addresses as IPv4): what per-address limits count.
    const std::string& address() const { return m_address; }
    /// The local address the peer connected to, as a URL host ("127.0.0.1", "[::1]").
    std::string localAddress() const;
    asio::any_io_executor executor() { return m_socket.get_executor(); }

    void setClosedHandler(ClosedHandler handler) { m_onClosed = std::move(handler); }
    /// The connection owns its channel from the marker on.
    void setChannel(std::unique_ptr<TChannel> channel);

    /// Asks for the next n raw bytes (handshake records). One request at a time.
    void readExact(std::size_t n, RawHandler then);
    /// From now on every complete frame goes to the channel, within the bounds of its frame rules.
    void readFrames();

    /// Queues a frame that must arrive. When the backlog would pass the bound (for a frame larger than half the
    /// bound: twice the frame's size), the connection is closed instead
    /// (soon after, never inside the caller's loop), nothing more is read from it, and false is returned.
    bool send(const TSharedBytes& frame);
    bool send(wire::Bytes frame) { return send(std::make_shared<const wire::Bytes>(std::move(frame))); }
    /// Queues a state where only the newest matters; a waiting frame with the same key is replaced. Never
    /// counts towards the bound.
    void sendSuperseding(const TSharedBytes& frame, std::uint64_t key);
    /// Queues a frame of live media, where only the newest matters: while the frames not yet being written would
    /// pass maxWaitingBytes with it, the oldest of them are dropped. The connection is never closed for it.
    void sendLatest(const TSharedBytes& frame, std::size_t maxWaitingBytes);
    /// Keeps the kernel from holding more than this many unsent bytes, so a slow peer's backlog stays in our
    /// queue, where sendLatest() can drop it.
    void limitUnsentBytes(int bytes);
    /// Sends a body far longer than the queue's bound piece by piece: next() is asked for the following piece
    /// each time everything queued has been written, until it returns an empty piece. One stream at a time.
    void sendStream(std::function<wire::Bytes()> next);
    /// Sends what is queued, then ends the connection gracefully; nothing more is read or handled.
    void closeAfterSending(std::string reason);
    /// Closes at once; the channel's onClosed runs before this returns.
    void close(const std::string& reason);

    /// Closes with the reason at that time unless cancelDeadline() comes first (checked by checkTimers()).
    void startDeadline(std::chrono::seconds after, std::string reason);
    void cancelDeadline() { m_deadline.reset(); }
    /// A connection that delivers no frame for this long is closed; zero = never.
    void setIdleLimit(std::chrono::seconds limit);
    /// Applies the deadlines, the frame timeout and the idle limit. The server calls it about once a second,
    /// which costs less than a timer per connection rearmed on every frame.
    void checkTimers(Clock::time_point now);

    bool isOpen() const { return m_open; }
    /// Bytes queued and not yet written (what a slow peer has not taken).
    std::size_t queuedBytes() const { return m_out.queuedBytes(); }
    /// Writes what is queued now, as far as the kernel takes it, and the rest asynchronously. Run by
    /// TPendingWrites on the io thread or a write helper, for each connection by one thread only.
    void writeQueued();

private:
    enum class Mode { Idle, Raw, Frames, Draining };

    void pump();
    /// One turn of handling frames; false when it stopped for its budget and must go on later.
    bool handleFrames();
    void startRead();
    void readAvailable();
    void pauseFor(std::chrono::milliseconds wait);
    /// Has what is queued written at the end of this turn (or at once without TPendingWrites), unless a write
    /// runs already.
    void startWriting();
    /// Stops reading and handling at once and closes from the io loop: the caller may be walking a room's
    /// members, or be a write helper.
    void failLater(std::string reason);
    void writeNext();
    /// Queues the stream's next piece and writes it; false when there is no stream or it has ended.
    bool pullStream();
    void shutdownSending();

    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_pauseTimer;
    const std::uint64_t m_id;
    const TConnectionLimits m_limits;
    std::string m_peer;
    std::string m_address;
    std::unique_ptr<TChannel> m_channel;
    TFrameRules m_rules;
    ClosedHandler m_onClosed;

    TReceiveBuffer m_in;
    Mode m_mode = Mode::Idle;
    std::size_t m_rawSize = 0;
    RawHandler m_rawHandler;
    bool m_reading = false;
    bool m_pumping = false;
    bool m_paused = false;

    struct TDeadline {
        Clock::time_point at;
        std::string reason;
    };
    std::optional<TDeadline> m_deadline;
    /// When the frame now arriving began to arrive.
    std::optional<Clock::time_point> m_frameStarted;
    std::chrono::seconds m_idleLimit{0};
    Clock::time_point m_lastFrame;

    TSendQueue m_out;
    std::function<wire::Bytes()> m_stream;
    bool m_failed = false;
    TPendingWrites* m_pendingWrites;
    /// Added to m_pendingWrites, whose flush writes the queue.
    bool m_writePending = false;
    std::string m_closeReason;

    bool m_open = true;
};

} // namespace roomd
