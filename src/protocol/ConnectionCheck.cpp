/*
 * Plans the rows of a connection check, runs each row on a detached worker thread, and collects
 * the results on the main thread. planAttempts fixes the order of the rows. start() gives each row
 * its own client and a thread that runs lookUp or tryRoute on copies of the target and the
 * attempt, then posts the result through runOnMain to record. Shared carries the lock, the
 * abandoned flag, the back pointer and the clients, so the destructor and giveUpPending can
 * disconnect a blocked client from the main thread. One timer marks every row still pending as
 * TimedOut, and record drops any result that arrives for a row that is no longer Pending. The free
 * functions turn routes, results and the proxy into display text.
 */
#include "protocol/ConnectionCheck.h"

#include "net/Socket.h"
#include "net/TcpClient.h"
#include "protocol/MainThreadGate.h"
#include "protocol/VersionCheck.h"
#include "protocol/WorkingFolders.h"
#include "wire/Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace protocol {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond the two time-outs, what thread start-up and a loaded machine may add before an attempt is given up.
constexpr int kGraceMs = 500;

// Counts whole milliseconds from start on the steady clock, with any fraction truncated.
int msSince(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The length is taken from the std::string rather than from a terminator.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The proxy kinds in the order of the SocksVersion setting that selects them (1 to 4 and more).
struct ProxyKind {
    RouteKind kind;
    const char* name;
};
// A clamped SocksVersion minus 1 indexes this table, so the order of the entries must match the
// setting's values.
constexpr ProxyKind kProxyKinds[] = {{RouteKind::Socks4, "SOCKS 4"},
                                     {RouteKind::Socks4A, "SOCKS 4A"},
                                     {RouteKind::Socks5, "SOCKS 5"},
                                     {RouteKind::HttpTunnel, "HTTP"}};

// The settings a route's client is given: no proxy for Direct, else the configured proxy (whose kind the route
// was planned from), with or without its credentials.
net::ProxySettings routeProxy(const CheckTarget& target, const CheckRoute& route) {
    // The name lookup also gets no proxy, although it never uses a client.
    if (route.kind == RouteKind::Direct || route.kind == RouteKind::NameLookup)
        return {};
    // useProxy is forced on, so proxy routes are tried even while the settings have the proxy
    // switched off; the credentials are offered only in the route's own form.
    net::ProxySettings proxy = target.proxy;
    proxy.useProxy = true;
    proxy.authentication = route.credentials;
    return proxy;
}

// Closed, Other and any value not listed all become Failed.
CheckResult resultFor(net::NetFailure failure) {
    switch (failure) {
    case net::NetFailure::NameNotFound:
        return CheckResult::NameNotFound;
    case net::NetFailure::Refused:
        return CheckResult::Refused;
    case net::NetFailure::Unreachable:
        return CheckResult::Unreachable;
    case net::NetFailure::TimedOut:
        return CheckResult::TimedOut;
    case net::NetFailure::ProxyAuthentication:
        return CheckResult::ProxyAuthRefused;
    case net::NetFailure::ProxyRefusedTarget:
        return CheckResult::ProxyRefusedTarget;
    case net::NetFailure::ProxyProtocol:
        return CheckResult::ProxyError;
    case net::NetFailure::Closed:
    case net::NetFailure::Other:
        break;
    }
    return CheckResult::Failed;
}

void judgeAnswer(const VersionAnswer& answer, CheckAttempt& a) {
    // The server's version arrives in cp1252 and is converted to UTF-8 before it becomes a
    // QString.
    const QString version = fromStd(wire::cp1252ToUtf8(answer.serverVersion));
    // A reply that is not from a room server wins over any status. Status 0 means Reached,
    // kVersionMismatchStatus means VersionMismatch, and any other status is treated as not a room
    // server, with the status given in the detail.
    if (!answer.fromRoomServer) {
        a.result = CheckResult::NotRoomServer;
        a.detail = QCoreApplication::translate("Messages", "It answered, but not as a room server does.");
    } else if (answer.header.status == 0) {
        a.result = CheckResult::Reached;
        a.detail = QCoreApplication::translate("Messages", "Version %1.").arg(version);
    } else if (answer.header.status == kVersionMismatchStatus) {
        a.result = CheckResult::VersionMismatch;
        a.detail = QCoreApplication::translate("Messages", "The server runs version %1; this client is %2.")
                       .arg(version, QString::fromLatin1(kProductVersion));
    } else {
        a.result = CheckResult::NotRoomServer;
        a.detail = QCoreApplication::translate("Messages", "It answered the version check with status %1.")
                       .arg(answer.header.status);
    }
}

// A failure once the connection stood: the peer took the connection but did not answer as a room server.
void judgeSilence(const net::NetError& e, const CheckTimeouts& timeouts, CheckAttempt& a) {
    // After the connection stood, a time-out means the server stayed silent; any other error, such
    // as the peer closing, marks it as not a room server.
    if (e.failure() == net::NetFailure::TimedOut) {
        a.result = CheckResult::TimedOut;
        a.detail = QCoreApplication::translate("Messages", "No answer to the version check within %1 ms.")
                       .arg(timeouts.answerMs);
    } else {
        a.result = CheckResult::NotRoomServer;
        a.detail =
            QCoreApplication::translate("Messages", "It closed the connection without answering the version check.");
    }
}

// The attempt is taken by value and returned with its result filled in; failures thrown as
// NetError become the row's result and detail.
CheckAttempt lookUp(const CheckTarget& target, CheckAttempt a, const CheckTimeouts& timeouts) {
    const auto start = Clock::now();
    try {
        const std::string host = target.host.toStdString();
        net::checkHostName(host);
        // The port only feeds the resolve call; 1 is used when the target has no ports.
        const int port = target.ports.empty() ? 1 : target.ports.front();
        QStringList found;
        // AF_UNSPEC asks for addresses of both IP families; each address text is listed once, in
        // the order resolve returns it.
        for (const net::Address& address : net::resolve(host, port, AF_UNSPEC, net::Deadline(timeouts.connectMs))) {
            const QString text = fromStd(address.text());
            if (!found.contains(text))
                found << text;
        }
        a.result = CheckResult::Found;
        a.detail = found.join(QStringLiteral(", "));
    } catch (const net::NetError& e) {
        a.result = resultFor(e.failure());
        a.detail = fromStd(e.what());
    }
    // The elapsed time covers both a finished lookup and a failed one.
    a.elapsedMs = msSince(start);
    return a;
}

// The attempt is taken by value; the client belongs to this row, and the main thread may
// disconnect it to cut a blocked exchange short.
CheckAttempt tryRoute(const CheckTarget& target, CheckAttempt a, const CheckTimeouts& timeouts,
                      net::TcpClient& client) {
    const net::ProxySettings proxy = routeProxy(target, a.route);
    const auto start = Clock::now();
    bool connected = false;
    try {
        net::attachIOHandler(client, proxy, false);
        client.setHost(target.host.toStdString());
        client.setPort(a.port);
        client.connect(timeouts.connectMs);
        if (!client.connected()) {
            // Only an HTTP proxy's refusal leaves connect() without a connection and without an error.
            const net::ProxyFailure refusal = net::proxyFailureCode(client, proxy);
            a.result = resultFor(net::httpProxyFailure(refusal.code));
            a.detail = QCoreApplication::translate("Messages", "The proxy answered HTTP %1 %2.")
                           .arg(refusal.code)
                           .arg(fromStd(refusal.reason));
            a.elapsedMs = msSince(start);
            return a;
        }
        // From here on, failures are judged as the server's silence rather than as connection
        // failures.
        connected = true;
        const auto exchange = Clock::now();
        const VersionAnswer answer = exchangeVersion(client, timeouts.answerMs);
        // On success, elapsedMs is the round trip of the version exchange alone, without the
        // connect time; the catch blocks measure from the start instead.
        a.elapsedMs = msSince(exchange);
        judgeAnswer(answer, a);
    } catch (const net::NetError& e) {
        a.elapsedMs = msSince(start);
        if (connected) {
            judgeSilence(e, timeouts, a);
        } else {
            a.result = resultFor(e.failure());
            a.detail = fromStd(e.what());
        }
    } catch (const std::exception& e) {
        // Any other standard exception ends the row as Failed with its message.
        a.elapsedMs = msSince(start);
        a.result = CheckResult::Failed;
        a.detail = fromStd(e.what());
    }
    client.disconnect();
    return a;
}

} // namespace

// The value is clamped to 1..4, so 0 or less gives SOCKS 4 and 5 or more gives HTTP; callers check
// for a value of 0 or less before this.
RouteKind proxyRouteKind(int socksVersion) {
    return kProxyKinds[std::clamp(socksVersion, 1, 4) - 1].kind;
}

// For example, {9910, 0, 9910, 443} gives {9910, 443}.
std::vector<int> checkPorts(std::initializer_list<int> candidates) {
    std::vector<int> ports;
    for (const int p : candidates)
        if (p > 0 && p <= 65535 && std::find(ports.begin(), ports.end(), p) == ports.end())
            ports.push_back(p);
    return ports;
}

bool hasCredentials(const CheckTarget& target) {
    return !target.proxy.userName.empty() || !target.proxy.password.empty();
}

bool hasProxy(const CheckTarget& target) {
    return !target.proxy.host.empty() && target.proxy.socksVersion > 0;
}

CheckRoute currentRoute(const CheckTarget& target) {
    // Direct when the proxy is off or has no kind; credentials count only when authentication is
    // on and a user name or password exists.
    if (!target.proxy.useProxy || target.proxy.socksVersion <= 0)
        return {RouteKind::Direct, false};
    return {proxyRouteKind(target.proxy.socksVersion), target.proxy.authentication && hasCredentials(target)};
}

std::vector<CheckAttempt> planAttempts(const CheckTarget& target) {
    std::vector<CheckAttempt> plan;
    // The name lookup row comes first, with port 0, followed by one Direct row per port in the
    // target's order.
    plan.push_back({{RouteKind::NameLookup, false}, 0});
    for (const int port : target.ports)
        plan.push_back({{RouteKind::Direct, false}, port});
    if (!hasProxy(target))
        return plan;
    const RouteKind kind = proxyRouteKind(target.proxy.socksVersion);
    const CheckRoute current = currentRoute(target);
    // The form the settings use comes first. With credentials and authentication off, the order is
    // without, then with; with no credentials, only the form without is tried. For example, three
    // ports and a proxy with credentials give 1 + 3 + 6 = 10 rows.
    const std::vector<bool> forms = hasCredentials(target)
                                        ? std::vector<bool>{current.credentials, !current.credentials}
                                        : std::vector<bool>{false};
    for (const bool credentials : forms)
        for (const int port : target.ports)
            plan.push_back({{kind, credentials}, port});
    return plan;
}

QString proxyKindName(RouteKind kind) {
    for (const ProxyKind& k : kProxyKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

QString portList(const CheckTarget& target) {
    QStringList ports;
    for (const int p : target.ports)
        ports << QString::number(p);
    return ports.join(QStringLiteral(", "));
}

QString proxyAddress(const CheckTarget& target) {
    return QStringLiteral("%1:%2").arg(fromStd(target.proxy.host)).arg(target.proxy.port);
}

// " with login" or " without login" is added only when credentials exist, because only then do
// both forms appear in the table.
QString routeText(const CheckRoute& route, const CheckTarget& target) {
    if (route.kind == RouteKind::NameLookup)
        return QCoreApplication::translate("Messages", "Name lookup");
    if (route.kind == RouteKind::Direct)
        return QCoreApplication::translate("Messages", "Direct");
    QString text =
        QCoreApplication::translate("Messages", "%1 proxy %2").arg(proxyKindName(route.kind), proxyAddress(target));
    if (hasCredentials(target))
        text += route.credentials ? QCoreApplication::translate("Messages", " with login")
                                  : QCoreApplication::translate("Messages", " without login");
    return text;
}

// Failed, and any value not listed, reads "failed".
QString resultText(CheckResult result) {
    switch (result) {
    case CheckResult::Pending:
        return QCoreApplication::translate("Messages", "checking...");
    case CheckResult::Found:
        return QCoreApplication::translate("Messages", "found");
    case CheckResult::Reached:
        return QCoreApplication::translate("Messages", "reaches the room server");
    case CheckResult::VersionMismatch:
        return QCoreApplication::translate("Messages", "version mismatch");
    case CheckResult::NameNotFound:
        return QCoreApplication::translate("Messages", "name not found");
    case CheckResult::Refused:
        return QCoreApplication::translate("Messages", "refused");
    case CheckResult::Unreachable:
        return QCoreApplication::translate("Messages", "unreachable");
    case CheckResult::TimedOut:
        return QCoreApplication::translate("Messages", "timed out");
    case CheckResult::ProxyAuthRefused:
        return QCoreApplication::translate("Messages", "proxy refused authentication");
    case CheckResult::ProxyRefusedTarget:
        return QCoreApplication::translate("Messages", "proxy refused the target");
    case CheckResult::ProxyError:
        return QCoreApplication::translate("Messages", "proxy error");
    case CheckResult::NotRoomServer:
        return QCoreApplication::translate("Messages", "not a room server");
    case CheckResult::Failed:
        break;
    }
    return QCoreApplication::translate("Messages", "failed");
}

// What the workers share with the check. The check sets abandoned under the lock before it goes, and a worker
// hands its result over under the same lock only while it is not set, so the receiver is alive then.
struct TConnectionCheck::Shared {
    std::mutex lock;
    // Only ever goes from false to true, in the destructor.
    bool abandoned = false;
    // Set once, by the constructor.
    TConnectionCheck* check = nullptr;
    /// One client per attempt (unused by the name lookup); disconnect() ends a blocked exchange from here.
    std::vector<std::shared_ptr<net::TcpClient>> clients;
};

// The rows are planned here, so attempts() lists every row as Pending before start().
TConnectionCheck::TConnectionCheck(CheckTarget target, CheckTimeouts timeouts, QObject* parent)
    : QObject(parent), m_target(std::move(target)), m_timeouts(timeouts), m_attempts(planAttempts(m_target)),
      m_shared(std::make_shared<Shared>()) {
    m_shared->check = this;
}

// Setting abandoned under the lock means a worker either has posted its result already or will see
// the flag. Disconnecting the clients then ends the blocked exchanges. Shared outlives the check
// through the workers' copies.
TConnectionCheck::~TConnectionCheck() {
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->abandoned = true;
    }
    for (const auto& client : m_shared->clients)
        client->disconnect();
}

void TConnectionCheck::start() {
    // m_remaining falls by one in record for each row.
    m_remaining = static_cast<int>(m_attempts.size());
    // Every row, the name lookup included, gets a client, so clients[i] is valid for every index
    // giveUpPending and the destructor visit.
    for (std::size_t i = 0; i < m_attempts.size(); ++i)
        m_shared->clients.push_back(std::make_shared<net::TcpClient>());
    for (std::size_t i = 0; i < m_attempts.size(); ++i) {
        const int index = static_cast<int>(i);
        try {
            // The worker works on its own copies of the target, attempt and timeouts, and its
            // shared_ptrs keep Shared and its client alive after the check is gone.
            std::thread([shared = m_shared, index, target = m_target, attempt = m_attempts[i], timeouts = m_timeouts,
                         client = m_shared->clients[i]] {
                const CheckAttempt done = attempt.route.kind == RouteKind::NameLookup
                                              ? lookUp(target, attempt, timeouts)
                                              : tryRoute(target, attempt, timeouts, *client);
                // The lock is held while posting, so the destructor cannot set abandoned between
                // the check of the flag and the post.
                std::lock_guard guard(shared->lock);
                if (!shared->abandoned)
                    runOnMain(shared->check, [check = shared->check, index, done] { check->record(index, done); });
            }).detach();
        } catch (const std::system_error& e) {
            CheckAttempt failed = m_attempts[i];
            failed.result = CheckResult::Failed;
            failed.detail = QString::fromLocal8Bit(e.what());
            QTimer::singleShot(0, this, [this, index, failed] { record(index, failed); });
        }
    }
    // One timer covers the whole check; with the default time-outs it fires after 4000 + 4000 +
    // 500 = 8500 ms.
    QTimer::singleShot(m_timeouts.connectMs + m_timeouts.answerMs + kGraceMs, this, &TConnectionCheck::giveUpPending);
}

void TConnectionCheck::record(int index, CheckAttempt attempt) {
    CheckAttempt& row = m_attempts[static_cast<std::size_t>(index)];
    if (row.result != CheckResult::Pending)
        return; // given up already
    row = std::move(attempt);
    emit attemptFinished(index);
    // Each row is recorded at most once because of the Pending test above, so finished() comes
    // once, with the last row.
    if (--m_remaining == 0)
        emit finished();
}

void TConnectionCheck::giveUpPending() {
    const int waitedMs = m_timeouts.connectMs + m_timeouts.answerMs + kGraceMs;
    for (std::size_t i = 0; i < m_attempts.size(); ++i) {
        if (m_attempts[i].result != CheckResult::Pending)
            continue;
        // This ends a worker that is still blocked; the row is recorded as TimedOut straight
        // after, so record drops any result that worker posts later.
        m_shared->clients[i]->disconnect();
        CheckAttempt late = m_attempts[i];
        late.result = CheckResult::TimedOut;
        late.elapsedMs = waitedMs;
        late.detail = QCoreApplication::translate("Messages", "No result within %1 ms.").arg(waitedMs);
        record(static_cast<int>(i), late);
    }
}

} // namespace protocol
