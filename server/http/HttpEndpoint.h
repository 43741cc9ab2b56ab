#pragma once
// The small HTTP endpoint: participant pictures at /userimages/<digits>.jpg, finished recordings at
// /recordings/<file name> (HEAD, GET and one byte range, read from the file as they go out) and their list at
// /recordings/. Runs its own event loop on a thread of its own, so connections cost only memory while they wait: no
// number of idle or trickling connections can hold up another request. Every request head must arrive whole within a
// deadline; connections are capped in all and per address.

#include "server/Log.h"
#include "server/http/HttpRequest.h"
#include "server/recording/RecordingFolder.h"

#include <asio.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>

namespace roomd {

class THttpEndpoint {
public:
    struct TLimits {
        std::size_t maxConnections = 512;
        std::size_t maxPerAddress = 32;
    };

    THttpEndpoint(std::filesystem::path userImages, const TRecordingFolder& recordings, TLimits limits);
    ~THttpEndpoint();
    THttpEndpoint(const THttpEndpoint&) = delete;
    THttpEndpoint& operator=(const THttpEndpoint&) = delete;

    /// Binds (port 0 = an ephemeral port) and serves on its own thread; returns the bound port. Throws
    /// std::runtime_error when the port cannot be bound.
    std::uint16_t start(const std::string& address, std::uint16_t port);
    /// Stops serving and waits for the thread. Safe to call twice.
    void stop();

private:
    class TSession;

    /// Answers one request; on the endpoint's thread.
    THttpResponse answer(const THttpRequest& request) const;
    void acceptNext();
    void onAccepted(asio::ip::tcp::socket socket);
    /// A session ended; called on the endpoint's thread.
    void released(const std::string& address);

    const std::filesystem::path m_userImages;
    const TRecordingFolder& m_recordings;
    // What links on the recordings page name when the request's Host cannot; set by start().
    std::string m_linkHost;
    std::uint16_t m_port = 0;
    const TLimits m_limits;
    asio::io_context m_io{1};
    asio::ip::tcp::acceptor m_acceptor{m_io};
    asio::steady_timer m_retry{m_io};
    std::unordered_map<std::string, std::size_t> m_perAddress;
    std::size_t m_sessions = 0;
    TLogThrottle m_requestLog{std::chrono::milliseconds(50)};
    TLogThrottle m_refusedLog;
    std::thread m_thread;
};

} // namespace roomd
