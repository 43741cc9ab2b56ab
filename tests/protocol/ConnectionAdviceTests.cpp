// The connection check's pure parts: the rows it plans, the recommendation it draws from their results, the
// target a command line names, the printed lines, the version answer it judges, and applying its settings.

#include "protocol/ConnectionAdvice.h"
#include "protocol/Settings.h"
#include "protocol/SettingsStore.h"
#include "protocol/VersionCheck.h"
#include "wire/LoginRecords.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace protocol;

namespace {

using R = CheckResult;
using K = RouteKind;

// Builds a target with ports 9910, 3301 and 443. As the expected texts show, socksVersion picks
// the proxy: 4 gives the HTTP proxy on port 3128, while 3 (SOCKS 5) and 2 (SOCKS 4A) use port
// 1080. Kind 0 has no host. A password is set only when a user name is given.
CheckTarget target(int socksVersion = 0, bool useProxy = false, bool authentication = false, std::string user = {}) {
    CheckTarget t{QStringLiteral("rooms.example.org"), {9910, 3301, 443}, {}};
    t.proxy.useProxy = useProxy;
    t.proxy.socksVersion = socksVersion;
    t.proxy.host = socksVersion >= 4 ? "proxy.example" : socksVersion > 0 ? "10.0.0.1" : "";
    t.proxy.port = socksVersion >= 4 ? 3128 : 1080;
    t.proxy.authentication = authentication;
    t.proxy.userName = user;
    t.proxy.password = user.empty() ? "" : "pw";
    return t;
}

// With proxy kind 0, only the name lookup and the direct rows apply.
const CheckTarget kDirectOnly = target();
// An HTTP proxy is configured but switched off, and it is still tried.
const CheckTarget kHttpProxyOff = target(4);
// SOCKS 5 is in use, with its login.
const CheckTarget kSocks5Login = target(3, true, true, "ann");

// The fixed 1 is the attempt's duration, which attemptLine prints as "1 ms".
CheckAttempt row(K kind, int port, R result, bool credentials = false, QString detail = {}) {
    return {{kind, credentials}, port, result, 1, std::move(detail)};
}

// The name lookup, then the direct rows with these results for 9910, 3301 and 443.
std::vector<CheckAttempt> direct(R r9910, R r3301, R r443, R lookup = R::Found) {
    return {row(K::NameLookup, 0, lookup), row(K::Direct, 9910, r9910), row(K::Direct, 3301, r3301),
            row(K::Direct, 443, r443)};
}

// Joins row lists: the left side is taken by value, extended and returned.
std::vector<CheckAttempt> operator+(std::vector<CheckAttempt> a, const std::vector<CheckAttempt>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row per port, in the order the target lists them.
std::vector<CheckAttempt> proxy(K kind, bool credentials, R r9910, R r3301, R r443) {
    return {row(kind, 9910, r9910, credentials), row(kind, 3301, r3301, credentials),
            row(kind, 443, r443, credentials)};
}

} // namespace

TEST(ConnectionAdvice, RecommendsTheRouteThatWorksOrSaysWhatToCheck) {
    using S = RecommendedSettings;
    struct Case {
        const char* name;
        CheckTarget target;
        std::vector<CheckAttempt> rows;
        QString text;
        std::optional<S> settings;
    };
    const R T = R::TimedOut;
    // Each case pairs a check's rows with the advice expected, and settings stay empty when
    // nothing should change. In "a fallback port", 9910 and 3301 are refused and 443 reached, so
    // the advice is direct on 443. In "the proxy is not needed", a direct row reached on 9910
    // outranks the proxy row that also reached.
    const Case cases[] = {
        {"settings work", kDirectOnly, direct(R::Reached, R::Refused, R::Refused),
         "Your settings work: direct connections reach the server on port 9910.", std::nullopt},
        {"a fallback port", kDirectOnly, direct(R::Refused, R::Refused, R::Reached),
         "Port 9910 is blocked; direct connections reach the server on port 443 — use these settings.",
         S{false, false, 443}},
        {"only the HTTP proxy", kHttpProxyOff,
         direct(T, T, T) + proxy(K::HttpTunnel, false, R::ProxyRefusedTarget, R::ProxyRefusedTarget, R::Reached),
         "Direct connections are blocked; the HTTP proxy at proxy.example:3128 reaches the server on port 443 — use "
         "these settings.",
         S{true, false, 443}},
        {"the proxy is not needed", kSocks5Login,
         direct(R::Reached, T, T) + proxy(K::Socks5, true, R::ProxyAuthRefused, R::ProxyAuthRefused, R::Reached) +
             proxy(K::Socks5, false, R::ProxyAuthRefused, R::ProxyAuthRefused, R::ProxyAuthRefused),
         "The proxy is not needed: direct connections reach the server on port 9910 — use these settings.",
         S{false, false, 9910}},
        {"the proxy without its login", kSocks5Login,
         direct(T, T, T) + proxy(K::Socks5, true, R::ProxyAuthRefused, R::ProxyAuthRefused, R::ProxyAuthRefused) +
             proxy(K::Socks5, false, R::Reached, R::Reached, R::Reached),
         "Direct connections are blocked; the SOCKS 5 proxy at 10.0.0.1:1080 reaches the server on port 9910 without "
         "a user name and password — use these settings.",
         S{true, false, 9910}},
        {"the proxy in use works", kSocks5Login,
         direct(T, T, T) + proxy(K::Socks5, true, R::Reached, R::Reached, R::Reached),
         "Your settings work: the SOCKS 5 proxy at 10.0.0.1:1080 reaches the server on port 9910 with its user name "
         "and password.",
         std::nullopt},
        {"only the proxy knows the name", kHttpProxyOff,
         direct(R::NameNotFound, R::NameNotFound, R::NameNotFound, R::NameNotFound) +
             proxy(K::HttpTunnel, false, R::Reached, R::Reached, R::Reached),
         "The name rooms.example.org is not found on this network; the HTTP proxy at proxy.example:3128 reaches the "
         "server on port 9910 — use these settings.",
         S{true, false, 9910}},
        {"another version",
         kDirectOnly,
         {row(K::Direct, 9910, R::VersionMismatch, false, "The server runs version 7.2; this client is 7.3.")},
         "The server runs version 7.2; this client is 7.3. Get the client that matches the server from the download "
         "page.",
         std::nullopt},
        {"not a room server", kHttpProxyOff,
         direct(R::Refused, R::NotRoomServer, R::Refused) +
             proxy(K::HttpTunnel, false, R::ProxyAuthRefused, R::ProxyAuthRefused, R::ProxyAuthRefused),
         "rooms.example.org answers on port 3301, but not as an Aulora Live room server — check the server's name and "
         "port.",
         std::nullopt},
        {"wrong proxy login", kSocks5Login,
         direct(T, T, T) + proxy(K::Socks5, true, R::ProxyAuthRefused, R::ProxyAuthRefused, R::ProxyAuthRefused) +
             proxy(K::Socks5, false, R::ProxyAuthRefused, R::ProxyAuthRefused, R::ProxyAuthRefused),
         "The SOCKS 5 proxy at 10.0.0.1:1080 refused the user name and password — check them in Connection Settings.",
         std::nullopt},
        {"the proxy refuses the target", kHttpProxyOff,
         direct(T, T, T) +
             proxy(K::HttpTunnel, false, R::ProxyRefusedTarget, R::ProxyRefusedTarget, R::ProxyRefusedTarget),
         "The HTTP proxy at proxy.example:3128 does not let connections through to rooms.example.org on ports 9910, "
         "3301, 443 — ask your network administrator to allow one of them.",
         std::nullopt},
        {"not that kind of proxy", kHttpProxyOff,
         direct(T, T, T) + proxy(K::HttpTunnel, false, R::ProxyError, R::ProxyError, R::ProxyError),
         "The proxy at proxy.example:3128 does not answer as an HTTP proxy does — check the proxy kind in Connection "
         "Settings.",
         std::nullopt},
        {"the proxy cannot be reached", kSocks5Login,
         direct(T, T, T) + proxy(K::Socks5, true, R::Refused, R::Refused, R::Refused) +
             proxy(K::Socks5, false, R::Refused, R::Refused, R::Refused),
         "The SOCKS 5 proxy at 10.0.0.1:1080 cannot be reached — check its address and port in Connection Settings.",
         std::nullopt},
        {"no such name", kDirectOnly, direct(R::NameNotFound, R::NameNotFound, R::NameNotFound, R::NameNotFound),
         "The name rooms.example.org was not found — check the server's name, and that this computer is connected to "
         "the network.",
         std::nullopt},
        {"nothing answers", kDirectOnly, direct(R::Refused, T, R::Unreachable),
         "Nothing reaches the server at rooms.example.org on ports 9910, 3301, 443 — if your network needs a proxy, "
         "enter it in Connection Settings and check again; otherwise ask the server's administrator whether it is "
         "running.",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionAdvice advice = adviseConnection(c.target, c.rows);
        EXPECT_EQ(advice.text.toStdString(), c.text.toStdString());
        EXPECT_EQ(advice.settings, c.settings);
        // reachable is true exactly when some row reached the server, whichever text is chosen.
        const bool anyReached =
            std::any_of(c.rows.begin(), c.rows.end(), [](const CheckAttempt& a) { return a.result == R::Reached; });
        EXPECT_EQ(advice.reachable, anyReached);
    }
}

TEST(ConnectionCheckPlan, TriesEveryPortDirectlyThenTheProxyInTheFormInUseFirst) {
    struct Case {
        const char* name;
        CheckTarget target;
        QStringList routes; ///< after the name lookup and the direct rows
    };
    // A proxy kind with useProxy set but an empty host plans no proxy rows.
    CheckTarget noHost = target(3, true);
    noHost.proxy.host.clear();
    // With authentication on, the with-login form is tried first. With it off but a user name
    // stored, the without-login form comes first. Without a user name, only one form is tried.
    const Case cases[] = {
        {"no proxy", kDirectOnly, {}},
        {"a proxy host without a kind",
         [] {
             CheckTarget t = target(3);
             t.proxy.socksVersion = 0;
             return t;
         }(),
         {}},
        {"a kind without a proxy host", noHost, {}},
        {"HTTP, no login", kHttpProxyOff, {"HTTP proxy proxy.example:3128"}},
        {"SOCKS 5 with its login in use",
         kSocks5Login,
         {"SOCKS 5 proxy 10.0.0.1:1080 with login", "SOCKS 5 proxy 10.0.0.1:1080 without login"}},
        {"SOCKS 4A, login stored but off",
         target(2, true, false, "ann"),
         {"SOCKS 4A proxy 10.0.0.1:1080 without login", "SOCKS 4A proxy 10.0.0.1:1080 with login"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = planAttempts(c.target);
        // The plan is one name lookup, three direct rows, then three rows per proxy form. Two
        // forms give 1 + 3 * 3 = 10 rows.
        ASSERT_EQ(plan.size(), 1 + 3 * (1 + c.routes.size()));
        EXPECT_EQ(routeText(plan[0].route, c.target), "Name lookup");
        EXPECT_EQ(plan[0].port, 0);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].result, R::Pending);
            if (i == 0)
                continue;
            // Each group walks the target's ports in order: row 7 takes port index (7 - 1) % 3 =
            // 0, which is 9910.
            EXPECT_EQ(plan[i].port, c.target.ports[(i - 1) % 3]) << i;
            // Rows 1 to 3 are direct. From row 4 on, (i - 4) / 3 picks the route, so rows 4 to 6
            // are the first proxy form and rows 7 to 9 the second.
            const QString expected = i <= 3 ? QStringLiteral("Direct") : c.routes[static_cast<int>((i - 4) / 3)];
            EXPECT_EQ(routeText(plan[i].route, c.target), expected) << i;
        }
    }
}

TEST(ConnectionCheckTarget, ComesFromAJoinLinkAServerOrTheStoredSignIn) {
    Settings settings;
    settings.ServerIP = QStringLiteral("stored.example");
    // With no stored port, the default ports are used.
    settings.ServerPort = 0;
    settings.SocksVersion = 3;
    settings.ProxyHost = QStringLiteral("10.0.0.1");
    settings.ProxyUserName = QStringLiteral("ann");
    settings.ProxyPassword = QStringLiteral("pw");
    struct Case {
        QString argument;
        QString host;
        std::vector<int> ports;
    };
    // A host with port 3301 keeps it first and adds 443 without repeating 3301, and port 0 counts
    // as none. In a join link, the second field is the port and the scheme's case and extra
    // slashes do not matter. Fields seven and eight, when present, replace the fallback ports: 0
    // and -5 are dropped, 443 given twice is kept once, and 70000 is out of range.
    const Case cases[] = {
        {"", "stored.example", {9910, 3301, 443}},
        {"rooms.example.org", "rooms.example.org", {9910, 3301, 443}},
        {" localhost:3301 ", "localhost", {3301, 443}},
        {"rooms.example.org:0", "rooms.example.org", {9910, 3301, 443}},
        {"AUR7JOIN://h.example,9911,u,secret,12/", "h.example", {9911, 3301, 443}},
        {"aur7join:///h.example,9911,u,secret,12,x,0,0/", "h.example", {9911}},
        {"AUR7JOIN://h.example,9911,u,secret,12,,443,443", "h.example", {9911, 443}},
        {"AUR7JOIN://h.example,70000,u,secret,12,,0,-5", "h.example", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const CheckTarget t = checkTargetFromArgument(c.argument, settings);
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.ports, c.ports);
        // The proxy as configured, credentials kept though authentication is off.
        EXPECT_EQ(t.proxy.host, "10.0.0.1");
        EXPECT_EQ(t.proxy.userName, "ann");
        // Authentication stays off even though a user name and password are stored.
        EXPECT_FALSE(t.proxy.authentication);
    }
}

TEST(ConnectionCheckOutput, OneAlignedLinePerAttempt) {
    struct Case {
        CheckAttempt attempt;
        const char* line;
    };
    // Lines have fixed-width columns: route, port (a dash for the lookup), result, duration and
    // detail.
    const Case cases[] = {
        {row(K::NameLookup, 0, R::Found, false, "127.0.0.1, ::1"),
         "Name lookup                                  -  found                            1 ms  127.0.0.1, ::1"},
        {row(K::Direct, 9910, R::Reached, false, "Version 7.3."),
         "Direct                                    9910  reaches the room server          1 ms  Version 7.3."},
        {row(K::Socks5, 443, R::ProxyAuthRefused, true, "The SOCKS 5 proxy refused the user name or password."),
         "SOCKS 5 proxy 10.0.0.1:1080 with login     443  proxy refused authentication     1 ms  The SOCKS 5 proxy "
         "refused the user name or password."},
        {row(K::Direct, 3301, R::Pending), "Direct                                    3301  checking..."},
    };
    // A pending row ends after "checking..." with no duration or detail.
    for (const Case& c : cases)
        EXPECT_EQ(attemptLine(c.attempt, kSocks5Login).toStdString(), c.line);
}

TEST(VersionAnswer, TellsARoomServerFromAnyOtherPeer) {
    wire::VersionRecord ours;
    ours.setVersion("7.3");
    ours.setReleaseDate("Jun-01-2011");
    // Builds a reply: a message header, then a version record when a version is given.
    const auto answer = [](std::uint16_t command, std::int32_t length, std::uint16_t status, const char* version) {
        wire::MessageHeader h;
        h.command = command;
        h.length = length;
        h.status = status;
        wire::ByteWriter w;
        h.write(w);
        if (version) {
            wire::VersionRecord v;
            v.setVersion(version);
            v.write(w);
        }
        return w.buffer();
    };
    struct Case {
        const char* name;
        wire::Bytes bytes;
        bool fromRoomServer;
        std::uint16_t status;
        std::string version;
        std::size_t bytesRead;
    };
    // A header is 22 bytes and a version record 32, so a full room-server answer reads 54 bytes. A
    // header announcing length 0 stops at 22 and still counts as a room server, with version
    // "unknown". Every answer judged foreign stops after the header.
    const Case cases[] = {
        {"same version", answer(0, 32, 0, "7.3"), true, 0, "7.3", 54},
        {"another version", answer(0, 32, 21, "7.2"), true, 21, "7.2", 54},
        {"no record", answer(0, 0, 0, nullptr), true, 0, "unknown", 22},
        {"an echo of our record", wire::Bytes(ours.raw().begin(), ours.raw().end()), false, 0x3130, "unknown", 22},
        {"another command", answer(5, 32, 0, "7.3"), false, 0, "unknown", 22},
        {"a length no room server sends", answer(0, 1 << 30, 0, nullptr), false, 0, "unknown", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t offset = 0;
        // The reader hands out exactly n bytes or throws, so reading past the end fails the case
        // instead of returning short data.
        const VersionAnswer a = readVersionAnswer([&](std::size_t n) {
            if (offset + n > c.bytes.size())
                throw net::NetError("short", net::NetFailure::Closed);
            wire::Bytes out(c.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                            c.bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
            offset += n;
            return out;
        });
        EXPECT_EQ(a.fromRoomServer, c.fromRoomServer);
        EXPECT_EQ(a.header.status, c.status);
        EXPECT_EQ(a.serverVersion, c.version);
        EXPECT_EQ(offset, c.bytesRead);
    }
}

TEST(ConnectionCheckSettings, ApplyingWritesThemForThisSessionAndTheNextStart) {
    QTemporaryDir dir;
    // User settings, machine settings and secrets go to separate files in the temporary folder.
    const SettingsStore::Locations locations{dir.filePath("user.ini"), dir.filePath("machine.ini"),
                                             dir.filePath("private/secrets.ini"), false};
    Settings session;
    session.ProxyHost = QStringLiteral("proxy.example");
    // ProxyAuthentication starts true so the test can show that the recommendation clears it.
    session.ProxyAuthentication = true;
    {
        SettingsStore store(locations);
        store.writeSetting(kSettingsKey, "ProxyHost", "proxy.example");
        store.writeSetting(kSettingsKey, "SocksVersion", 4);
        // MaxChatSize is stored but is not a connection setting, so loadConnectionSettings leaves
        // its default.
        store.writeSetting(kSettingsKey, "MaxChatSize", 5);
        // The password is kept as a secret and still loads back through loadConnectionSettings.
        store.writeSecret("ProxyPassword", "pw");
        // {true, false, 443} means use the proxy, no login, port 443. It is written both to the
        // session and to the store.
        applyRecommendedSettings({true, false, 443}, session, store);
    }
    EXPECT_TRUE(session.UseProxy);
    EXPECT_FALSE(session.ProxyAuthentication);
    EXPECT_EQ(session.ServerPort, 443);

    // A new store on the same files shows what the next start would read.
    SettingsStore store(locations);
    Settings loaded = loadConnectionSettings(store);
    EXPECT_TRUE(loaded.UseProxy);
    EXPECT_FALSE(loaded.ProxyAuthentication);
    EXPECT_EQ(loaded.ServerPort, 443);
    EXPECT_EQ(loaded.SocksVersion, 4);
    EXPECT_EQ(loaded.ProxyPassword, "pw");
    EXPECT_EQ(loaded.MaxChatSize, Settings().MaxChatSize); // only what a connection needs

    // A direct route turns the proxy off and leaves its other values alone.
    loaded.ProxyAuthentication = true;
    // A direct route turns UseProxy off and writes the port, while the ProxyAuthentication set
    // just before stays true.
    applyRecommendedSettings({false, false, 9910}, loaded, store);
    EXPECT_FALSE(loaded.UseProxy);
    EXPECT_TRUE(loaded.ProxyAuthentication);
    EXPECT_EQ(loadConnectionSettings(store).ServerPort, 9910);
}
