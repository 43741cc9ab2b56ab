#include "server/net/Connection.h"

#include "server/Log.h"
#include "server/net/ParallelWrites.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>

namespace roomd {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// One gathered write takes at most this much, so a long queue does not pin every buffer in one operation.
constexpr std::size_t kWriteBatchBytes = 256 * 1024;
constexpr std::size_t kWriteBatchFrames = 64;
// Frames handled for one connection before the others get their turn.
constexpr int kFramesPerTurn = 32;
// Bytes a peer may send ahead while its handshake is being answered (a client waits for the answer).
constexpr std::size_t kMaxUnaskedBytes = 64 * 1024;

asio::ip::address plainAddress(asio::ip::address a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a;
}

} // namespace

std::string peerAddress(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    return ec ? std::string("?") : plainAddress(remote.address()).to_string();
}

TConnection::TConnection(asio::ip::tcp::socket socket, std::uint64_t id, TConnectionLimits limits,
                         TPendingWrites* pendingWrites)
    : m_socket(std::move(socket)), m_pauseTimer(m_socket.get_executor()), m_id(id), m_limits(limits),
      m_lastFrame(Clock::now()), m_pendingWrites(pendingWrites) {
    asio::error_code ec;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
    // Reads happen only once the socket is readable, and must never block the io thread.
    m_socket.non_blocking(true, ec);
    m_address = peerAddress(m_socket);
    const auto remote = m_socket.remote_endpoint(ec);
    m_peer = ec ? m_address : m_address + ":" + std::to_string(remote.port());
}

std::string TConnection::localAddress() const {
    asio::error_code ec;
    const auto address = plainAddress(m_socket.local_endpoint(ec).address());
    if (ec)
        return "127.0.0.1";
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

void TConnection::setChannel(std::unique_ptr<TChannel> channel) {
    m_channel = std::move(channel);
    m_rules = [c = m_channel.get()](std::uint16_t code) { return c->frameRule(code); };
}

void TConnection::readExact(std::size_t n, RawHandler then) {
    if (!m_open || m_mode == Mode::Draining)
        return;
    m_mode = Mode::Raw;
    m_rawSize = n;
    m_rawHandler = std::move(then);
    pump();
}

void TConnection::readFrames() {
    if (!m_open || m_mode == Mode::Draining || !m_channel)
        return;
    m_mode = Mode::Frames;
    m_lastFrame = Clock::now();
    pump();
}

// Hands over whatever the buffer holds for the current request, then reads more when needed. Handlers may
// ask for the next request from inside; the loop picks it up instead of recursing.
void TConnection::pump() {
    if (m_pumping)
        return;
    const auto self = shared_from_this();
    m_pumping = true;
    bool finished = true;
    while (m_open && !m_failed && !m_paused) {
        if (m_mode == Mode::Raw) {
            const auto bytes = m_in.take(m_rawSize);
            if (!bytes)
                break;
            m_mode = Mode::Idle;
            const RawHandler handler = std::move(m_rawHandler);
            m_rawHandler = nullptr;
            handler(*bytes);
        } else if (m_mode == Mode::Frames) {
            finished = handleFrames();
            break;
        } else {
            if (m_mode == Mode::Draining)
                m_in.take(m_in.size());
            break;
        }
    }
    m_pumping = false;
    if (!m_open || m_failed || m_paused)
        return;
    if (!finished)
        asio::post(m_socket.get_executor(), [self] { self->pump(); });
    else if (!m_reading)
        // Also while idle (a sign-in being checked): the pending wait notices a peer that goes away, and keeps
        // the connection alive until then.
        startRead();
}

bool TConnection::handleFrames() {
    int handled = 0;
    while (m_open && !m_failed && m_mode == Mode::Frames) {
        if (handled == kFramesPerTurn)
            return false;
        TFrame frame;
        const auto cut = m_in.peekFrame(frame, m_rules);
        if (cut == TReceiveBuffer::TCut::NeedMore)
            break;
        if (cut == TReceiveBuffer::TCut::Broken) {
            close("frame length out of bounds for its code");
            return true;
        }
        ++handled;
        if (cut == TReceiveBuffer::TCut::Refused) {
            m_channel->onRefused(frame.header);
            continue;
        }
        if (const auto wait = m_channel->admit(frame); wait.count() > 0) {
            pauseFor(wait);
            return true;
        }
        m_lastFrame = Clock::now();
        m_channel->onFrame(frame);
        m_in.consume(frame);
    }
    if (handled > 0 || !m_in.midFrame())
        m_frameStarted.reset();
    if (m_in.midFrame() && !m_frameStarted)
        m_frameStarted = Clock::now();
    return true;
}

void TConnection::pauseFor(std::chrono::milliseconds wait) {
    m_paused = true;
    m_frameStarted.reset();
    m_pauseTimer.expires_after(wait);
    m_pauseTimer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        self->m_paused = false;
        if (!ec && self->m_open)
            self->pump();
    });
}

void TConnection::startRead() {
    m_reading = true;
    m_socket.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](const asio::error_code& ec) {
        self->m_reading = false;
        if (!self->m_open)
            return;
        if (ec) {
            self->close(ec.message());
            return;
        }
        self->readAvailable();
    });
}

void TConnection::readAvailable() {
    // One read buffer per io thread; only what cannot be handled at once is copied into the connection's own.
    thread_local std::array<std::uint8_t, kReadChunk> scratch;
    asio::error_code ec;
    const std::size_t n = m_socket.read_some(asio::buffer(scratch), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
        startRead();
        return;
    }
    if (ec) {
        const bool eof = ec == asio::error::eof;
        close(m_mode == Mode::Draining ? m_closeReason : eof ? "closed by peer" : ec.message());
        return;
    }
    m_in.append(std::span(scratch).first(n));
    if (m_mode == Mode::Idle && m_in.size() > kMaxUnaskedBytes) {
        close("sent more than a handshake before it was answered");
        return;
    }
    pump();
}

bool TConnection::send(const TSharedBytes& frame) {
    if (!m_open || m_failed)
        return false;
    // A frame larger than the bound (the member list of a very full room) still goes to a client that reads:
    // it is refused only once more than its own size waits before it.
    const std::size_t bound = std::max(m_limits.maxQueueBytes, 2 * frame->size());
    if (m_out.backlogBytes() + frame->size() > bound) {
        logLine("conn %llu outgoing queue passed %zu bytes", static_cast<unsigned long long>(m_id),
                m_limits.maxQueueBytes);
        failLater("client does not read");
        return false;
    }
    m_out.push(frame);
    startWriting();
    return true;
}

void TConnection::sendSuperseding(const TSharedBytes& frame, std::uint64_t key) {
    if (!m_open || m_failed)
        return;
    m_out.pushSuperseding(frame, key);
    startWriting();
}

void TConnection::sendLatest(const TSharedBytes& frame, std::size_t maxWaitingBytes) {
    if (!m_open || m_failed)
        return;
    m_out.pushLatest(frame, maxWaitingBytes);
    startWriting();
}

void TConnection::failLater(std::string reason) {
    m_failed = true;
    asio::post(m_socket.get_executor(),
               [self = shared_from_this(), reason = std::move(reason)] { self->close(reason); });
}

void TConnection::limitUnsentBytes(int bytes) {
    // Linux only; elsewhere the kernel's buffer simply holds more before our queue starts dropping.
    ::setsockopt(m_socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

void TConnection::startWriting() {
    if (m_out.writing() || m_writePending)
        return;
    if (!m_pendingWrites) {
        writeQueued();
        return;
    }
    m_writePending = true;
    m_pendingWrites->add(shared_from_this());
}

void TConnection::writeQueued() {
    m_writePending = false;
    if (!m_open || m_out.writing() || m_out.empty())
        return;
    // A stream's next piece and the end of a drain are the completion's work, on the io thread.
    if (m_stream || m_mode == Mode::Draining) {
        writeNext();
        return;
    }
    // One scratch list per thread: the common case allocates nothing.
    thread_local std::vector<asio::const_buffer> batch;
    while (!m_out.empty()) {
        m_out.startBatch(batch, kWriteBatchFrames, kWriteBatchBytes);
        asio::error_code ec;
        const std::size_t written = m_socket.write_some(batch, ec);
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again && ec != asio::error::interrupted) {
            m_out.finishWritten(0);
            failLater("write failed: " + ec.message());
            return;
        }
        const bool whole = written == asio::buffer_size(batch);
        m_out.finishWritten(written);
        if (!whole) {
            // The kernel's buffer is full: the rest waits until the socket takes more.
            writeNext();
            return;
        }
    }
}

void TConnection::writeNext() {
    std::vector<asio::const_buffer> batch;
    m_out.startBatch(batch, kWriteBatchFrames, kWriteBatchBytes);
    asio::async_write(m_socket, batch, [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
        if (!self->m_open)
            return;
        self->m_out.finishBatch();
        if (ec) {
            self->close("write failed: " + ec.message());
            return;
        }
        if (!self->m_out.empty())
            self->writeNext();
        else if (!self->pullStream() && self->m_mode == Mode::Draining)
            self->shutdownSending();
    });
}

void TConnection::sendStream(std::function<wire::Bytes()> next) {
    if (!m_open || m_failed)
        return;
    m_stream = std::move(next);
    if (!m_out.writing() && m_out.empty())
        pullStream();
}

bool TConnection::pullStream() {
    if (!m_stream)
        return false;
    wire::Bytes piece = m_stream();
    if (piece.empty()) {
        m_stream = nullptr;
        return false;
    }
    m_out.push(std::make_shared<const wire::Bytes>(std::move(piece)));
    writeNext();
    return true;
}

void TConnection::closeAfterSending(std::string reason) {
    if (!m_open || m_mode == Mode::Draining)
        return;
    m_mode = Mode::Draining;
    m_rawHandler = nullptr;
    m_closeReason = std::move(reason);
    // A peer that neither reads nor closes must not hold the connection forever.
    startDeadline(m_limits.drainTimeout, m_closeReason);
    if (!m_out.writing() && !m_writePending)
        shutdownSending();
    pump();
}

// Sends FIN after the queued bytes, then keeps reading until the peer closes: closing with unread input would
// send a reset, which can make the peer drop our last frames before it reads them.
void TConnection::shutdownSending() {
    asio::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void TConnection::close(const std::string& reason) {
    if (!m_open)
        return;
    const auto self = shared_from_this();
    m_open = false;
    logLine("conn %llu closed: %s", static_cast<unsigned long long>(m_id), reason.c_str());
    asio::error_code ignored;
    m_socket.close(ignored);
    m_pauseTimer.cancel();
    m_rawHandler = nullptr;
    m_stream = nullptr;
    if (m_channel)
        m_channel->onClosed();
    if (m_onClosed) {
        const ClosedHandler handler = std::move(m_onClosed);
        m_onClosed = nullptr;
        handler(*this);
    }
}

void TConnection::startDeadline(std::chrono::seconds after, std::string reason) {
    m_deadline = TDeadline{Clock::now() + after, std::move(reason)};
}

void TConnection::setIdleLimit(std::chrono::seconds limit) {
    m_idleLimit = limit;
    m_lastFrame = Clock::now();
}

void TConnection::checkTimers(Clock::time_point now) {
    if (!m_open)
        return;
    if (m_deadline && now >= m_deadline->at)
        close(m_deadline->reason);
    else if (m_frameStarted && now - *m_frameStarted >= m_limits.frameTimeout)
        close("a frame was not completed in time");
    else if (m_idleLimit.count() > 0 && m_mode == Mode::Frames && !m_paused && now - m_lastFrame >= m_idleLimit)
        close("silent for too long");
}

} // namespace roomd
