/*
 * Turns the finished rows of a connection check into one piece of advice for the user, the
 * settings that "Apply" would set, and the printable table lines. adviseConnection decides in a
 * fixed order: first the current route on the main port, then the first reached row in plan order,
 * then a version mismatch, and finally whatToCheck, which picks the most telling failure in its
 * own fixed order. The helpers in the anonymous namespace build sentence parts from the target's
 * proxy and the rows, and change neither. checkTarget and checkTargetFromArgument build the target
 * from the settings, and applyRecommendedSettings writes chosen values back to both the session
 * and the store.
 */
#include "protocol/ConnectionAdvice.h"

#include "protocol/Settings.h"
#include "protocol/StartupArgs.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace protocol {
namespace {

using Rows = std::vector<CheckAttempt>;

// Every kind other than NameLookup and Direct counts as a proxy route, so a RouteKind added later
// is treated as a proxy here.
bool isProxy(const CheckAttempt& a) {
    return a.route.kind != RouteKind::NameLookup && a.route.kind != RouteKind::Direct;
}

// Returns a pointer into rows that stays valid only while rows is alive and unchanged, or nullptr
// when no row matches; callers test it as a bool.
const CheckAttempt* firstWhere(const Rows& rows, const std::function<bool(const CheckAttempt&)>& test) {
    const auto it = std::find_if(rows.begin(), rows.end(), test);
    return it == rows.end() ? nullptr : &*it;
}

bool anyProxyRow(const Rows& rows, CheckResult result) {
    return firstWhere(rows, [&](const CheckAttempt& a) { return isProxy(a) && a.result == result; });
}

// "the HTTP proxy at proxy.example:3128"
QString theProxy(const CheckTarget& target) {
    // For example, SocksVersion 3 with proxy host proxy.example and port 1080 gives "the SOCKS 5
    // proxy at proxy.example:1080".
    return QCoreApplication::translate("Messages", "the %1 proxy at %2")
        .arg(proxyKindName(proxyRouteKind(target.proxy.socksVersion)), proxyAddress(target));
}

// Used where theProxy starts a sentence; empty text comes back unchanged.
QString withCapital(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// How a reached route gets there, as the middle of a sentence.
QString howItReaches(const CheckAttempt& a, const CheckTarget& target) {
    // Only rows that reached the server come here, and a name lookup never has that result, so
    // every kind other than Direct is a proxy.
    if (a.route.kind == RouteKind::Direct)
        return QCoreApplication::translate("Messages", "direct connections reach the server on port %1").arg(a.port);
    QString text =
        QCoreApplication::translate("Messages", "%1 reaches the server on port %2").arg(theProxy(target)).arg(a.port);
    // The credential phrase is added only when the proxy has a user name or password, because only
    // then were both forms planned.
    if (hasCredentials(target))
        text += a.route.credentials ? QCoreApplication::translate("Messages", " with its user name and password")
                                    : QCoreApplication::translate("Messages", " without a user name and password");
    return text;
}

// Why the direct routes do not do, before a proxy route is recommended.
QString whyNotDirect(const CheckTarget& target, const Rows& rows) {
    // True when no Direct row got past the lookup, which also holds when there are no Direct rows
    // at all. With ports 9910 and 443 both NameNotFound, the name is blamed; if either was
    // Refused, the blocking is blamed.
    const bool nameUnknown = !firstWhere(rows, [](const CheckAttempt& a) {
        return a.route.kind == RouteKind::Direct && a.result != CheckResult::NameNotFound;
    });
    return nameUnknown
               ? QCoreApplication::translate("Messages", "The name %1 is not found on this network").arg(target.host)
               : QCoreApplication::translate("Messages", "Direct connections are blocked");
}

QString recommendation(const CheckAttempt& a, const CheckTarget& target, const Rows& rows) {
    // The main port is the first one the client tries; it is 0 when there are no ports, and then
    // no row's port matches it.
    const int mainPort = target.ports.empty() ? 0 : target.ports.front();
    QString text;
    // There are three cases: a proxy route explains why direct failed; a direct row on the main
    // port means the configured proxy is superfluous; a direct row on a fallback port, with ports
    // 9910 and 3301, reads "Port 9910 is blocked; direct connections reach the server on port
    // 3301".
    if (a.route.kind != RouteKind::Direct)
        text = whyNotDirect(target, rows) + QStringLiteral("; ") + howItReaches(a, target);
    else if (a.port == mainPort)
        text = QCoreApplication::translate("Messages", "The proxy is not needed: ") + howItReaches(a, target);
    else
        text = QCoreApplication::translate("Messages", "Port %1 is blocked; ").arg(mainPort) + howItReaches(a, target);
    return text + QCoreApplication::translate("Messages", " — use these settings.");
}

// When nothing reaches the server: the most telling failure decides what the user should check.
QString whatToCheck(const CheckTarget& target, const Rows& rows) {
    // The first failure that matches decides. In order these are: a wrong server, then the proxy
    // refusing the credentials, refusing the target, speaking another protocol or being
    // unreachable, then a failed name lookup, and finally a generic message.
    if (const auto* a = firstWhere(rows, [](const CheckAttempt& r) { return r.result == CheckResult::NotRoomServer; }))
        return QCoreApplication::translate(
                   "Messages", "%1 answers on port %2, but not as an Aulora Live room server — check the server's name "
                               "and port.")
            .arg(target.host)
            .arg(a->port);
    if (anyProxyRow(rows, CheckResult::ProxyAuthRefused))
        return withCapital(theProxy(target)) +
               QCoreApplication::translate("Messages",
                                           " refused the user name and password — check them in Connection Settings.");
    if (anyProxyRow(rows, CheckResult::ProxyRefusedTarget))
        return withCapital(theProxy(target)) +
               QCoreApplication::translate(
                   "Messages", " does not let connections through to %1 on ports %2 — ask your network administrator "
                               "to allow one of them.")
                   .arg(target.host, portList(target));
    // Picks the article from the kind name: "HTTP" gets "an", and the SOCKS names get "a".
    if (anyProxyRow(rows, CheckResult::ProxyError)) {
        const QString kind = proxyKindName(proxyRouteKind(target.proxy.socksVersion));
        return QCoreApplication::translate(
                   "Messages", "The proxy at %1 does not answer as %2 %3 proxy does — check the proxy kind in "
                               "Connection Settings.")
            .arg(proxyAddress(target), kind.startsWith(u'H') ? QStringLiteral("an") : QStringLiteral("a"), kind);
    }
    // With a proxy configured, reaching this point means its rows failed without any of the
    // proxy-specific results above.
    if (hasProxy(target))
        return withCapital(theProxy(target)) +
               QCoreApplication::translate("Messages",
                                           " cannot be reached — check its address and port in Connection Settings.");
    // This is checked after the proxy cases, so a proxy problem is reported ahead of a failed name
    // lookup.
    if (firstWhere(rows, [](const CheckAttempt& r) { return r.result == CheckResult::NameNotFound; }))
        return QCoreApplication::translate(
                   "Messages", "The name %1 was not found — check the server's name, and that this computer is "
                               "connected to the network.")
            .arg(target.host);
    return QCoreApplication::translate(
               "Messages", "Nothing reaches the server at %1 on ports %2 — if your network needs a proxy, enter it in "
                           "Connection Settings and check again; otherwise ask the server's administrator whether it "
                           "is running.")
        .arg(target.host, portList(target));
}

} // namespace

// The user name and password are copied even while authentication is off, so planAttempts can try
// both forms.
CheckTarget checkTarget(const QString& host, std::vector<int> ports, const Settings& settings) {
    CheckTarget target{host, std::move(ports), {}};
    target.proxy.useProxy = settings.UseProxy;
    target.proxy.socksVersion = settings.SocksVersion;
    target.proxy.host = settings.ProxyHost.toStdString();
    target.proxy.port = settings.ProxyPort;
    target.proxy.authentication = settings.ProxyAuthentication;
    target.proxy.userName = settings.ProxyUserName.toStdString();
    target.proxy.password = settings.ProxyPassword.toStdString();
    return target;
}

// For a join link, its port and both fallbacks go through checkPorts, which drops values outside
// 1..65535 and repeats.
CheckTarget checkTargetFromArgument(const QString& argument, const Settings& settings) {
    const StartupArgs args = classifyArgument(argument);
    if (args.mode == StartMode::JoinLink) {
        const JoinLink& link = args.link;
        return checkTarget(link.host, checkPorts({link.port, link.fallback1, link.fallback2}), settings);
    }
    // The raw text: "host:port" would read as a scheme to the start-up classification.
    const QString text = argument.trimmed();
    // With no text, the target is the stored ServerIP and ServerPort; a stored port of 0 or less
    // falls back to kDefaultServerPort.
    const ServerAddress server =
        text.isEmpty()
            ? ServerAddress{settings.ServerIP, settings.ServerPort > 0 ? settings.ServerPort : kDefaultServerPort}
            : parseServerText(text);
    return checkTarget(server.host, checkPorts({server.port, kDefaultFallback1, kDefaultFallback2}), settings);
}

ConnectionAdvice adviseConnection(const CheckTarget& target, const std::vector<CheckAttempt>& attempts) {
    const int mainPort = target.ports.empty() ? 0 : target.ports.front();
    const CheckRoute current = currentRoute(target);
    const auto reached = [](const CheckAttempt& a) { return a.result == CheckResult::Reached; };
    // Only the current route on the main port counts as "your settings work"; that case carries no
    // settings, because nothing would change.
    if (const auto* a = firstWhere(
            attempts, [&](const CheckAttempt& r) { return reached(r) && r.route == current && r.port == mainPort; }))
        return {true, QCoreApplication::translate("Messages", "Your settings work: %1.").arg(howItReaches(*a, target)),
                std::nullopt};
    // Rows are in plan order, so this picks direct before proxy and the main port before the
    // fallbacks. The proxy use, credential form and port of that row become the recommendation.
    if (const auto* a = firstWhere(attempts, reached)) {
        const RecommendedSettings settings{isProxy(*a), a->route.credentials, a->port};
        return {true, recommendation(*a, target, attempts), settings};
    }
    // The detail already names both versions, so only the hint to download is added.
    if (const auto* a =
            firstWhere(attempts, [](const CheckAttempt& r) { return r.result == CheckResult::VersionMismatch; }))
        return {false,
                a->detail + QCoreApplication::translate(
                                "Messages", " Get the client that matches the server from the download page."),
                std::nullopt};
    return {false, whatToCheck(target, attempts), std::nullopt};
}

// Each value is written to the store as soon as it is set. Proxy authentication changes only when
// a proxy is recommended, so a Direct recommendation leaves it as it was; a port of 0 leaves
// ServerPort unchanged.
void applyRecommendedSettings(const RecommendedSettings& recommended, Settings& settings, SettingsStore& store) {
    settings.UseProxy = recommended.useProxy;
    writeSettingNow(store, QStringLiteral("UseProxy"), settings.UseProxy);
    if (recommended.useProxy) {
        settings.ProxyAuthentication = recommended.proxyAuthentication;
        writeSettingNow(store, QStringLiteral("ProxyAuthentication"), settings.ProxyAuthentication);
    }
    if (recommended.port > 0) {
        settings.ServerPort = recommended.port;
        writeSettingNow(store, QStringLiteral("ServerPort"), settings.ServerPort);
    }
}

QString attemptLine(const CheckAttempt& attempt, const CheckTarget& target) {
    // A name lookup row has port 0, which shows as "-"; a pending row shows no time.
    const QString port = attempt.port > 0 ? QString::number(attempt.port) : QStringLiteral("-");
    const QString time = attempt.result == CheckResult::Pending
                             ? QString()
                             : QCoreApplication::translate("Messages", "%1 ms").arg(attempt.elapsedMs);
    // Column widths are 40, 5, 28 and 8; trimmed() drops the padding left at the end when the
    // detail is empty.
    return QStringLiteral("%1 %2  %3 %4  %5")
        .arg(routeText(attempt.route, target).leftJustified(40), port.rightJustified(5),
             resultText(attempt.result).leftJustified(28), time.rightJustified(8), attempt.detail)
        .trimmed();
}

} // namespace protocol
