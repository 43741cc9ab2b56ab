#pragma once
// One accepted TCP connection: raw reads of the handshake, then frames, and a bounded outgoing queue.
//
// Threads: everything runs on the server's single io thread. Other threads (password checks) hand results
// back with asio::post to executor(). Asynchronous operations hold a shared_ptr, so a connection lives until
// its last callback has run.

#include "server/net/Channel.h"

#include <asio.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace roomd {

/// Frames queued to several connections share one buffer.
using TSharedBytes = std::shared_ptr<const wire::Bytes>;

struct TConnectionLimits {
    std::size_t maxQueueBytes = 8 * 1024 * 1024;
    std::chrono::seconds drainTimeout{30};
};

class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    using Ptr = std::shared_ptr<TConnection>;
    /// Receives exactly the bytes asked for; the view is valid during the call only.
    using RawHandler = std::function<void(std::span<const std::uint8_t>)>;
    using ClosedHandler = std::function<void(TConnection&)>;

    TConnection(asio::ip::tcp::socket socket, std::uint64_t id, TConnectionLimits limits);

    std::uint64_t id() const { return m_id; }
    /// "address:port" of the peer, for log lines.
    const std::string& peer() const { return m_peer; }
    /// The local address the peer connected to, as a URL host ("127.0.0.1", "[::1]").
    std::string localAddress() const;
    asio::any_io_executor executor() { return m_socket.get_executor(); }

    void setClosedHandler(ClosedHandler handler) { m_onClosed = std::move(handler); }
    /// The connection owns its channel from the marker on.
    void setChannel(std::unique_ptr<TChannel> channel);

    /// Asks for the next n raw bytes (handshake records). One request at a time.
    void readExact(std::size_t n, RawHandler then);
    /// From now on every complete frame goes to the channel; a frame length out of bounds closes.
    void readFrames();

    /// Queues a frame. When the unsent bytes would pass the bound, the connection is closed instead (soon after,
    /// never inside the caller's loop) and false is returned.
    bool send(TSharedBytes frame);
    bool send(wire::Bytes frame) { return send(std::make_shared<const wire::Bytes>(std::move(frame))); }
    /// Queues a frame of live media, where only the newest matters: while the frames not yet being written would
    /// pass maxWaitingBytes with it, the oldest of them are dropped. The connection is never closed for it.
    void sendLatest(TSharedBytes frame, std::size_t maxWaitingBytes);
    /// Keeps the kernel from holding more than this many unsent bytes, so a slow peer's backlog stays in our
    /// queue, where sendLatest() can drop it.
    void limitUnsentBytes(int bytes);
    /// Frames longer than this close the connection (the default is wire::kMaxFrameLength).
    void setMaxFrameLength(std::int32_t bytes) { m_in.setMaxFrameLength(bytes); }
    /// Sends what is queued, then ends the connection gracefully; nothing more is read or handled.
    void closeAfterSending(std::string reason);
    /// Closes at once; the channel's onClosed runs before this returns.
    void close(const std::string& reason);

    /// Closes with the reason unless cancelDeadline() comes first.
    void startDeadline(std::chrono::seconds after, std::string reason);
    void cancelDeadline();

    bool isOpen() const { return m_open; }

private:
    enum class Mode { Idle, Raw, Frames, Draining };

    void pump();
    void startRead();
    void writeNext();
    void shutdownSending();

    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_deadline;
    const std::uint64_t m_id;
    const TConnectionLimits m_limits;
    std::string m_peer;
    std::unique_ptr<TChannel> m_channel;
    ClosedHandler m_onClosed;

    TReceiveBuffer m_in;
    Mode m_mode = Mode::Idle;
    std::size_t m_rawSize = 0;
    RawHandler m_rawHandler;
    bool m_reading = false;
    bool m_pumping = false;

    std::deque<TSharedBytes> m_queue;
    std::size_t m_queuedBytes = 0;
    /// Frames at the front of m_queue that the running write holds; the rest may still be dropped.
    std::size_t m_inFlight = 0;
    bool m_writing = false;
    bool m_failed = false;
    std::string m_closeReason;

    bool m_open = true;
};

} // namespace roomd
