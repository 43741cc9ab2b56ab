#pragma once
// The blocking part of signing in, on a thread of its own: connecting (the port, then its fallbacks), the version
// check with the main channel's marker, the login record and its reply, and the startup information with the file
// that may follow it. The main thread starts it, reads its progress, and either takes the connected client when it
// has finished or walks away from it (Cancel): the worker then ends on its own within one connect time-out, holding
// only what it shares with this object, so nothing it touches can be gone. The bytes on the wire are exactly the
// handshake's: nothing here is framed differently from a login on the main thread.

#include "net/Proxy.h"
#include "net/TcpClient.h"
#include "wire/LoginRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace protocol {

/// Everything the worker needs, copied so that the worker shares nothing with the session.
struct HandshakeRequest {
    std::string host;
    /// The port, then the fallbacks worth trying (above 0), in that order.
    std::vector<int> ports;
    net::ProxySettings proxy;
    std::string userName; ///< 8-bit, trimmed and cut as the login record carries it
    std::string password; ///< 8-bit, as typed
    /// Where a startup file is stored (the program folder, ending with a separator).
    QString programFolder;
    int connectTimeoutMs = 7000;
    int versionReadTimeoutMs = 10000;
    /// A startup file larger than this is read and thrown away, never stored.
    std::uint32_t startupFileMax = 64u * 1024u * 1024u;
};

/// How the handshake ended.
struct HandshakeOutcome {
    enum class Stage { Connect, Version, Login, Done };
    Stage stage = Stage::Connect; ///< the step that failed; Done when signed in
    int connectCode = 13;         ///< 0 when a port connected; else 13 or the HTTP proxy's status
    std::string proxyReason;      ///< the HTTP proxy's reason phrase when it refused
    int port = 0;                 ///< the port that connected
    std::uint16_t versionResult = 33;
    std::string serverVersion = "unknown";
    std::uint16_t loginStatus = 13;
    wire::UserRecord user; ///< the server's own user record when signed in
};

/// What the worker tells the main thread on the way, in order.
struct HandshakeEvent {
    enum class Kind { Progress, SocketState };
    Kind kind;
    QString text;
};

/// Reads exactly n bytes into the buffer or throws (net::NetError from a socket, anything from a test).
using ReadExactly = std::function<void(std::uint8_t* buffer, std::size_t n)>;

/// The reply to the login record: its status, and the own user record when the status is 0.
std::uint16_t readLoginReply(const ReadExactly& read, wire::UserRecord& user);

/// The reply to code 92 that the caller asked for: a header, the startup information when the header announces
/// it, and the file behind it. The file is read in chunks, exactly its size, so a file of any size costs one chunk
/// of memory and the stream stays in step; it is stored in folder only under a plain name and when it is at most
/// maxStored bytes, otherwise thrown away. Returns the name stored under, empty when none.
QString readStartupReply(const ReadExactly& read, const QString& folder, std::uint32_t maxStored);

/// " Server host:port state", the status line of a connection's socket states.
QString serverStatusLine(const net::TcpClient& client, const std::string& state);

class TLoginHandshake {
public:
    /// Starts the worker at once.
    explicit TLoginHandshake(HandshakeRequest request);
    /// Walks away from an unfinished worker (as cancel()).
    ~TLoginHandshake();
    TLoginHandshake(const TLoginHandshake&) = delete;
    TLoginHandshake& operator=(const TLoginHandshake&) = delete;

    /// Main thread: what happened since the last call.
    std::vector<HandshakeEvent> takeEvents();
    bool finished() const;
    /// Valid once finished().
    HandshakeOutcome outcome() const;
    /// The client the worker connected; signed in when the outcome is Done. Valid once finished().
    std::shared_ptr<net::TcpClient> client() const;
    /// Ends a read in progress at once and stops the worker before its next step.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace protocol
