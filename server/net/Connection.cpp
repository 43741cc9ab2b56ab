#include "server/net/Connection.h"

#include "server/Log.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace roomd {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// One gathered write takes at most this much, so a long queue does not pin every buffer in one operation.
constexpr std::size_t kWriteBatchBytes = 256 * 1024;
constexpr std::size_t kWriteBatchFrames = 64;

std::string endpointText(const asio::ip::tcp::socket& s) {
    asio::error_code ec;
    const auto ep = s.remote_endpoint(ec);
    return ec ? std::string("?") : ep.address().to_string() + ":" + std::to_string(ep.port());
}

} // namespace

TConnection::TConnection(asio::ip::tcp::socket socket, std::uint64_t id, TConnectionLimits limits)
    : m_socket(std::move(socket)), m_deadline(m_socket.get_executor()), m_id(id), m_limits(limits),
      m_peer(endpointText(m_socket)) {
    asio::error_code ignored;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

std::string TConnection::localAddress() const {
    asio::error_code ec;
    auto address = m_socket.local_endpoint(ec).address();
    if (ec)
        return "127.0.0.1";
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

void TConnection::setChannel(std::unique_ptr<TChannel> channel) {
    m_channel = std::move(channel);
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
    pump();
}

// Hands over whatever the buffer holds for the current request, then reads more when needed. Handlers may
// ask for the next request from inside; the loop picks it up instead of recursing.
void TConnection::pump() {
    if (m_pumping)
        return;
    const auto self = shared_from_this();
    m_pumping = true;
    while (m_open) {
        if (m_mode == Mode::Raw) {
            const auto bytes = m_in.take(m_rawSize);
            if (!bytes)
                break;
            m_mode = Mode::Idle;
            const RawHandler handler = std::move(m_rawHandler);
            m_rawHandler = nullptr;
            handler(*bytes);
        } else if (m_mode == Mode::Frames) {
            TFrame frame;
            const auto cut = m_in.nextFrame(frame);
            if (cut == TReceiveBuffer::TCut::NeedMore)
                break;
            if (cut == TReceiveBuffer::TCut::Broken) {
                close("frame length out of bounds");
                break;
            }
            m_channel->onFrame(frame);
        } else {
            if (m_mode == Mode::Draining)
                m_in.take(m_in.size());
            break;
        }
    }
    m_pumping = false;
    if (m_open && m_mode != Mode::Idle && !m_reading)
        startRead();
}

void TConnection::startRead() {
    m_reading = true;
    const auto area = m_in.prepare(kReadChunk);
    m_socket.async_read_some(asio::buffer(area.data(), area.size()), [self = shared_from_this()](
                                                                         const asio::error_code& ec, std::size_t n) {
        self->m_reading = false;
        if (!self->m_open)
            return;
        if (ec) {
            const bool eof = ec == asio::error::eof;
            self->close(self->m_mode == Mode::Draining ? self->m_closeReason : eof ? "closed by peer" : ec.message());
            return;
        }
        self->m_in.commit(n);
        self->pump();
    });
}

bool TConnection::send(TSharedBytes frame) {
    if (!m_open || m_failed)
        return false;
    if (m_queuedBytes + frame->size() > m_limits.maxQueueBytes) {
        // Closing here could change a room's member list while the caller walks it; close from the io loop.
        m_failed = true;
        logLine("conn %llu outgoing queue passed %zu bytes", static_cast<unsigned long long>(m_id),
                m_limits.maxQueueBytes);
        asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->close("client does not read"); });
        return false;
    }
    m_queuedBytes += frame->size();
    m_queue.push_back(std::move(frame));
    if (!m_writing)
        writeNext();
    return true;
}

void TConnection::sendLatest(TSharedBytes frame, std::size_t maxWaitingBytes) {
    if (!m_open || m_failed)
        return;
    std::size_t waiting = 0;
    for (std::size_t i = m_inFlight; i < m_queue.size(); ++i)
        waiting += m_queue[i]->size();
    auto oldest = m_queue.begin() + static_cast<std::ptrdiff_t>(m_inFlight);
    while (oldest != m_queue.end() && waiting + frame->size() > maxWaitingBytes) {
        waiting -= (*oldest)->size();
        m_queuedBytes -= (*oldest)->size();
        oldest = m_queue.erase(oldest);
    }
    m_queuedBytes += frame->size();
    m_queue.push_back(std::move(frame));
    if (!m_writing)
        writeNext();
}

void TConnection::limitUnsentBytes(int bytes) {
    // Linux only; elsewhere the kernel's buffer simply holds more before our queue starts dropping.
    ::setsockopt(m_socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

void TConnection::writeNext() {
    std::vector<asio::const_buffer> batch;
    std::size_t bytes = 0;
    for (const auto& f : m_queue) {
        if (batch.size() == kWriteBatchFrames || bytes >= kWriteBatchBytes)
            break;
        batch.push_back(asio::buffer(*f));
        bytes += f->size();
    }
    m_writing = true;
    m_inFlight = batch.size();
    asio::async_write(
        m_socket, batch,
        [self = shared_from_this(), count = batch.size(), bytes](const asio::error_code& ec, std::size_t) {
            self->m_writing = false;
            self->m_inFlight = 0;
            if (!self->m_open)
                return;
            if (ec) {
                self->close("write failed: " + ec.message());
                return;
            }
            self->m_queue.erase(self->m_queue.begin(), self->m_queue.begin() + count);
            self->m_queuedBytes -= bytes;
            if (!self->m_queue.empty())
                self->writeNext();
            else if (self->m_mode == Mode::Draining)
                self->shutdownSending();
        });
}

void TConnection::closeAfterSending(std::string reason) {
    if (!m_open || m_mode == Mode::Draining)
        return;
    m_mode = Mode::Draining;
    m_rawHandler = nullptr;
    m_closeReason = std::move(reason);
    // A peer that neither reads nor closes must not hold the connection forever.
    startDeadline(m_limits.drainTimeout, m_closeReason);
    if (!m_writing)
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
    m_deadline.cancel();
    m_rawHandler = nullptr;
    if (m_channel)
        m_channel->onClosed();
    if (m_onClosed) {
        const ClosedHandler handler = std::move(m_onClosed);
        m_onClosed = nullptr;
        handler(*this);
    }
}

void TConnection::startDeadline(std::chrono::seconds after, std::string reason) {
    m_deadline.expires_after(after);
    m_deadline.async_wait([self = shared_from_this(), reason = std::move(reason)](const asio::error_code& ec) {
        if (!ec)
            self->close(reason);
    });
}

void TConnection::cancelDeadline() {
    m_deadline.cancel();
}

} // namespace roomd
