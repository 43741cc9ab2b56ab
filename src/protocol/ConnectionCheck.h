#pragma once
// The connection check: which route reaches the room server, and why the others do not. It tries the lookup of
// the server's name, a direct connection to each port, and the configured proxy to each port (with and
// without its credentials when it has some); every route that connects runs the version exchange of the login
// and stops there, so no login and no password ever leave. Each attempt runs on a worker thread of its own with
// its own time-outs; the results come back to the main thread one by one.

#include "net/Proxy.h"

#include <QObject>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace protocol {

/// How an attempt goes: the name lookup, or a route to the server.
enum class RouteKind { NameLookup, Direct, Socks4, Socks4A, Socks5, HttpTunnel };

struct CheckRoute {
    RouteKind kind = RouteKind::Direct;
    bool credentials = false; ///< the proxy's user name and password are offered
    bool operator==(const CheckRoute&) const = default;
};

/// An attempt's outcome. Reached is the only one that lets a client in.
enum class CheckResult {
    Pending = 0,
    Found,           ///< the name lookup found addresses
    Reached,         ///< a room server of our version answered
    VersionMismatch, ///< a room server answered, but runs another version
    NameNotFound,
    Refused,
    Unreachable,
    TimedOut,
    ProxyAuthRefused,
    ProxyRefusedTarget,
    ProxyError, ///< the proxy does not speak what it was configured as
    NotRoomServer,
    Failed, ///< anything else; the detail says what
};

struct CheckAttempt {
    CheckRoute route;
    int port = 0; ///< 0 for the name lookup
    CheckResult result = CheckResult::Pending;
    /// The round trip of the version exchange when a server answered, else the time until the failure.
    int elapsedMs = 0;
    QString detail; ///< the addresses found, the server's version, or why it failed, in plain words
};

/// What to check: the server, its ports in the order the client tries them, and the proxy as configured. The
/// proxy keeps its user name and password even while authentication is off, so both forms can be tried.
struct CheckTarget {
    QString host;
    std::vector<int> ports;
    net::ProxySettings proxy;
};

/// The ports in the order given, without those outside 1..65535 and without repeats.
std::vector<int> checkPorts(std::initializer_list<int> ports);

/// True when the target names a proxy that can be tried (a host and a SOCKS or HTTP kind).
bool hasProxy(const CheckTarget& target);
/// True when the proxy has a user name or password, so routes with and without them are tried.
bool hasCredentials(const CheckTarget& target);
/// The proxy route the settings use now, or Direct.
CheckRoute currentRoute(const CheckTarget& target);

/// The table's rows: the name lookup, direct to each port, then the proxy to each port, the credential form
/// the settings use first.
std::vector<CheckAttempt> planAttempts(const CheckTarget& target);

/// "Direct", "HTTP proxy proxy.example:3128", "SOCKS 5 proxy 10.0.0.1:1080 without login".
QString routeText(const CheckRoute& route, const CheckTarget& target);
/// The route kind of a SocksVersion setting (1 SOCKS 4, 2 SOCKS 4A, 3 SOCKS 5, 4 or more HTTP).
RouteKind proxyRouteKind(int socksVersion);
/// "SOCKS 5", "HTTP"; empty for the name lookup and Direct.
QString proxyKindName(RouteKind kind);
/// "9910, 3301, 443".
QString portList(const CheckTarget& target);
/// "proxy.example:3128".
QString proxyAddress(const CheckTarget& target);
/// "reaches the room server", "refused", "proxy refused authentication", ...
QString resultText(CheckResult result);

/// Time-outs of one attempt. connectMs bounds the name lookup and the connection with its proxy
/// handshake; answerMs each read of the version exchange. Whatever has not ended after both (and a little)
/// is given up as timed out, so a check never takes much longer than their sum.
struct CheckTimeouts {
    int connectMs = 4000;
    int answerMs = 4000;
};

/// Runs the attempts of a target. Main thread: create, start(), then read attempts() as attemptFinished
/// reports them; finished() comes once every row has its result. Destroying it abandons what still runs:
/// the workers end by their own time-outs and their results are dropped.
class TConnectionCheck : public QObject {
    Q_OBJECT
public:
    explicit TConnectionCheck(CheckTarget target, CheckTimeouts timeouts = {}, QObject* parent = nullptr);
    ~TConnectionCheck() override;

    void start();
    const CheckTarget& target() const { return m_target; }
    const std::vector<CheckAttempt>& attempts() const { return m_attempts; }
    bool done() const { return m_remaining == 0; }

signals:
    void attemptFinished(int index);
    void finished();

private:
    struct Shared;
    void record(int index, CheckAttempt attempt);
    void giveUpPending();

    CheckTarget m_target;
    CheckTimeouts m_timeouts;
    std::vector<CheckAttempt> m_attempts;
    int m_remaining = 0;
    std::shared_ptr<Shared> m_shared;
};

} // namespace protocol
