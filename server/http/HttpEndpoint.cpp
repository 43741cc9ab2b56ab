/*
 * Serves HTTP on its own thread: the acceptor caps connections in total and per peer address, then
 * hands each socket to a TSession. The session reads until a request head is complete, asks
 * answer() for a response (recordings first, then user images) and writes it, streaming any file
 * body in 64 KiB pieces. Each pending handler holds the session through shared_from_this, and one
 * deadline timer is rearmed for every read phase and every write. finish() closes the socket once
 * and calls released(), which gives back the counts onAccepted took.
 */
#include "server/http/HttpEndpoint.h"

#include "server/http/HttpRequest.h"
#include "server/net/Connection.h"
#include "server/recording/RecordingHttp.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace roomd {

namespace {

using namespace std::chrono_literals;

// A request head must be complete this long after the connection opened or the previous answer went out; an
// idle kept-alive connection is closed after the same time.
constexpr auto kRequestTimeout = 10s;
// An answer must be taken by the client within this time.
constexpr auto kWriteTimeout = 30s;
// With keep-alive, the 100th request makes ++m_served reach 100, so that answer goes out without
// keep-alive and the connection closes after it.
constexpr int kRequestsPerConnection = 100;
// A failed accept waits this long before the next try.
constexpr auto kAcceptRetry = 100ms;
// A file body goes out in pieces of this size; each must be taken within kWriteTimeout.
constexpr std::size_t kFileChunk = 64 * 1024;

// The part of a file a response sends, read piece by piece so a long recording never sits in memory.
class TFileBody {
public:
    // A failed open leaves m_fd at -1, which reply() turns into a 404 before any header is sent.
    TFileBody(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), m_offset(offset), m_left(length) {}
    ~TFileBody() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns the descriptor, so a copy would close it twice.
    TFileBody(const TFileBody&) = delete;
    TFileBody& operator=(const TFileBody&) = delete;

    bool opened() const { return m_fd >= 0; }
    bool done() const { return m_left == 0; }
    /// The next piece into out; false when the file ends early or cannot be read.
    bool next(std::string& out) {
        out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(m_left, kFileChunk)));
        const ssize_t n = ::pread(m_fd, out.data(), out.size(), static_cast<off_t>(m_offset));
        if (n <= 0)
            return false;
        out.resize(static_cast<std::size_t>(n));
        m_offset += static_cast<std::uint64_t>(n);
        m_left -= static_cast<std::uint64_t>(n);
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_offset;
    std::uint64_t m_left;
};

} // namespace

class THttpEndpoint::TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(THttpEndpoint& endpoint, asio::ip::tcp::socket socket, std::string address)
        : m_endpoint(endpoint), m_socket(std::move(socket)), m_deadline(m_socket.get_executor()),
          m_address(std::move(address)) {}

    void start() {
        armDeadline(kRequestTimeout);
        read();
    }

private:
    // expires_after cancels the earlier wait, whose handler then gets an error and does nothing,
    // so only the latest deadline can close the session, whatever it is doing at the time.
    void armDeadline(std::chrono::steady_clock::duration after) {
        m_deadline.expires_after(after);
        m_deadline.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec)
                self->finish();
        });
    }

    // Any read error, end of stream included, finishes the session.
    void read() {
        m_socket.async_read_some(asio::buffer(m_chunk),
                                 [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                                     if (ec) {
                                         self->finish();
                                         return;
                                     }
                                     self->m_in.append(self->m_chunk.data(), n);
                                     self->handle();
                                 });
    }

    // Answers the request whose head is complete, or reads on.
    void handle() {
        THttpRequest request;
        std::size_t headBytes = 0;
        switch (cutRequestHead(m_in, request, headBytes)) {
        case THeadCut::NeedMore:
            read();
            return;
        case THeadCut::TooLarge:
            // Malformed or oversized heads are answered and the connection is closed, since the
            // rest of the stream cannot be trusted to line up.
            reply({431, "text/plain", "Request Header Fields Too Large\n"}, false, false);
            return;
        case THeadCut::Bad:
            reply({400, "text/plain", "Bad Request\n"}, false, false);
            return;
        case THeadCut::Request:
            break;
        }
        m_in.erase(0, headBytes);
        const THttpResponse response = m_endpoint.answer(request);
        // The log is rate-limited: held gives the number of lines held back since the last one
        // written.
        if (std::size_t held = 0; m_endpoint.m_requestLog.allow(held))
            logLine("http %s %s %s -> %d (%zu more)", m_address.c_str(), printable(request.method).c_str(),
                    printable(request.path).c_str(), response.status, held);
        // HEAD gets the headers only, and keep-alive is granted only when the client asked for it
        // and the cap is not reached.
        reply(response, request.method == "HEAD", request.keepAlive && ++m_served < kRequestsPerConnection);
    }

    void reply(const THttpResponse& response, bool headOnly, bool keepAlive) {
        m_body.reset();
        // The file is opened before the headers are built, so a missing file becomes a 404 rather
        // than a Content-Length with no body; the 404 names no file, so it cannot recurse again.
        if (!headOnly && !response.file.empty()) {
            m_body = std::make_unique<TFileBody>(response.file, response.fileOffset, response.fileLength);
            if (!m_body->opened()) {
                m_body.reset();
                reply({404, "text/plain", "Not Found\n"}, false, keepAlive);
                return;
            }
        }
        m_out = responseBytes(response, headOnly, keepAlive);
        write(keepAlive);
    }

    // Sends m_out, then the file body's pieces one after another, then reads the next request.
    void write(bool keepAlive) {
        // The deadline is rearmed for each piece, so 30 s bounds each 64 KiB piece, not the whole
        // file.
        armDeadline(kWriteTimeout);
        asio::async_write(m_socket, asio::buffer(m_out),
                          [self = shared_from_this(), keepAlive](const asio::error_code& ec, std::size_t) {
                              // m_out must stay alive until async_write completes; it is cleared
                              // here so next() can fill it with the next piece.
                              self->m_out.clear();
                              if (ec) {
                                  self->finish();
                                  return;
                              }
                              if (self->m_body && !self->m_body->done()) {
                                  // A file that ends early leaves the client short of Content-Length: close.
                                  if (!self->m_body->next(self->m_out))
                                      self->finish();
                                  else
                                      self->write(keepAlive);
                                  return;
                              }
                              self->m_body.reset();
                              if (!keepAlive) {
                                  self->finish();
                                  return;
                              }
                              // The next request gets a fresh 10 s from the end of this answer.
                              self->armDeadline(kRequestTimeout);
                              self->handle();
                          });
    }

    // m_finished makes this run once, so released() is called exactly once even when the timer and
    // a failing handler both arrive. Cancelling the timer lets its handler drop its reference, and
    // the session is freed when the last handler returns.
    void finish() {
        if (m_finished)
            return;
        m_finished = true;
        asio::error_code ignored;
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        m_deadline.cancel();
        m_endpoint.released(m_address);
    }

    THttpEndpoint& m_endpoint;
    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_deadline;
    const std::string m_address;
    std::array<char, 1024> m_chunk{};
    // Received bytes not yet consumed; they may already hold the next pipelined request.
    std::string m_in;
    std::string m_out;
    std::unique_ptr<TFileBody> m_body;
    int m_served = 0;
    bool m_finished = false;
};

THttpEndpoint::THttpEndpoint(std::filesystem::path userImages, const TRecordingFolder& recordings, TLimits limits)
    : m_userImages(std::move(userImages)), m_recordings(recordings), m_limits(limits) {}

THttpEndpoint::~THttpEndpoint() {
    stop();
}

// Binding to port 0 lets the system pick a free port, which is why the bound port is read back and
// returned. Any setup failure is rethrown with the address and port. m_io then runs on one thread
// of its own.
std::uint16_t THttpEndpoint::start(const std::string& address, std::uint16_t port) {
    try {
        const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
        m_acceptor.open(endpoint.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen();
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot listen for HTTP on " + address + ":" + std::to_string(port) + ": " + e.what());
    }
    const auto bound = m_acceptor.local_endpoint().port();
    m_linkHost = listenHost(address);
    m_port = bound;
    acceptNext();
    m_thread = std::thread([this] { m_io.run(); });
    return bound;
}

// A second call, or a call before start(), returns at once because the thread is not joinable.
void THttpEndpoint::stop() {
    if (!m_thread.joinable())
        return;
    m_io.stop();
    m_thread.join();
}

// Recordings are tried first; only a request they do not claim falls through to the user images.
THttpResponse THttpEndpoint::answer(const THttpRequest& request) const {
    if (auto recording = answerRecordings(request, m_recordings, m_linkHost, m_port))
        return std::move(*recording);
    return roomd::answer(request, m_userImages);
}

void THttpEndpoint::acceptNext() {
    m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        // operation_aborted means accepting was cancelled, so no further accept is queued.
        if (ec == asio::error::operation_aborted)
            return;
        if (!ec) {
            onAccepted(std::move(socket));
            acceptNext();
            return;
        }
        if (std::size_t held = 0; m_refusedLog.allow(held))
            logLine("http accept failed: %s (%zu more)", ec.message().c_str(), held);
        m_retry.expires_after(kAcceptRetry);
        m_retry.async_wait([this](const asio::error_code& waited) {
            if (!waited)
                acceptNext();
        });
    });
}

void THttpEndpoint::onAccepted(asio::ip::tcp::socket socket) {
    std::string address = peerAddress(socket);
    // operator[] creates a zero entry for a new address; on refusal the erase below drops it, so
    // refused addresses leave nothing in the map.
    std::size_t& fromAddress = m_perAddress[address];
    if (m_sessions >= m_limits.maxConnections || fromAddress >= m_limits.maxPerAddress) {
        if (fromAddress == 0)
            m_perAddress.erase(address);
        if (std::size_t held = 0; m_refusedLog.allow(held))
            logLine("http connection from %s refused: too many connections (%zu more)", address.c_str(), held);
        // A best-effort answer that never waits: the socket is closed right after.
        static const std::string busy = responseBytes({503, "text/plain", "Service Unavailable\n"}, false, false);
        // write_some on a non-blocking socket may send part of the 503 or none of it; the socket
        // is closed either way.
        asio::error_code ignored;
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(busy), ignored);
        socket.close(ignored);
        return;
    }
    // Counts go up only for an accepted session, and released() gives them back.
    ++fromAddress;
    ++m_sessions;
    std::make_shared<TSession>(*this, std::move(socket), std::move(address))->start();
}

// An address is erased when its count reaches zero, so the map holds only addresses with open
// sessions.
void THttpEndpoint::released(const std::string& address) {
    --m_sessions;
    const auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it->second == 0)
        m_perAddress.erase(it);
}

} // namespace roomd
