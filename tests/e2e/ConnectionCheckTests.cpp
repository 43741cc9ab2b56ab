// The connection check against a real aulora-roomd and real proxies. A "firewall" in front of the server (a relay
// that drops every connection not coming from the proxies' outgoing address) closes the direct route.

#include "protocol/ConnectionAdvice.h"
#include "protocol/ui/ConnectionCheckWindow.h"
#include "support/NetTestSupport.h"
#include "support/RecordingRelay.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "wire/LoginRecords.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace testing_support;
using namespace protocol;

namespace {

// Loopback answers in microseconds; the connect time-out only decides how long a dropped route takes to fail.
constexpr CheckTimeouts kTimeouts{2000, 5000};

// The check's rows together with the advice computed from those same rows.
struct Finished {
    std::vector<CheckAttempt> rows;
    ConnectionAdvice advice;
};

// The loop runs only if the check has not already finished inside start(); otherwise finished
// would have fired before exec() and the loop would wait forever.
Finished runCheck(const CheckTarget& target) {
    TConnectionCheck check(target, kTimeouts);
    QEventLoop loop;
    QObject::connect(&check, &TConnectionCheck::finished, &loop, &QEventLoop::quit);
    check.start();
    if (!check.done())
        loop.exec();
    return {check.attempts(), adviseConnection(target, check.attempts())};
}

// Builds a loopback target; proxy host and port are set only for a positive socksVersion, and
// callers set useProxy and any login themselves.
CheckTarget at(std::vector<int> ports, int socksVersion = 0, int proxyPort = 0) {
    CheckTarget t{QStringLiteral("127.0.0.1"), std::move(ports), {}};
    if (socksVersion > 0) {
        t.proxy.socksVersion = socksVersion;
        t.proxy.host = "127.0.0.1";
        t.proxy.port = proxyPort;
    }
    return t;
}

// "Direct 9910: reaches the room server" per row after the name lookup, for whole-table comparisons.
QStringList table(const Finished& f, const CheckTarget& target) {
    QStringList out;
    for (const CheckAttempt& a : f.rows)
        if (a.route.kind != RouteKind::NameLookup)
            out << QStringLiteral("%1 %2: %3").arg(routeText(a.route, target)).arg(a.port).arg(resultText(a.result));
    return out;
}

// Joining with newlines makes a failed comparison print both tables in full.
std::string text(const QStringList& lines) {
    return lines.join(u'\n').toStdString();
}

} // namespace

TEST(ConnectionCheck, FindsTheRoomServerDirectlyAndThroughAFallbackPort) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // A free port with nothing listening, so a direct attempt on it is refused rather than timed
    // out.
    const int closed = nettest::freePort();

    const CheckTarget direct = at({server.port()});
    const Finished works = runCheck(direct);
    // rows[0] is the name lookup, whose detail is the address; rows[1] is the direct attempt,
    // whose detail carries the server's version.
    EXPECT_EQ(works.rows[0].result, CheckResult::Found);
    EXPECT_EQ(works.rows[0].detail, "127.0.0.1");
    EXPECT_EQ(works.rows[1].detail, "Version 7.3.");
    EXPECT_EQ(text(table(works, direct)),
              QStringLiteral("Direct %1: reaches the room server").arg(server.port()).toStdString());
    EXPECT_EQ(works.advice.text,
              QStringLiteral("Your settings work: direct connections reach the server on port %1.").arg(server.port()));
    // Settings that already work carry no recommended settings.
    EXPECT_FALSE(works.advice.settings);

    // The closed port comes first, so the check must fall back to the second port to reach the
    // server.
    const CheckTarget fallback = at({closed, server.port()});
    const Finished f = runCheck(fallback);
    EXPECT_EQ(text(table(f, fallback)),
              text({QStringLiteral("Direct %1: refused").arg(closed),
                    QStringLiteral("Direct %1: reaches the room server").arg(server.port())}));
    EXPECT_EQ(f.advice.text, QStringLiteral("Port %1 is blocked; direct connections reach the server on port %2 — use "
                                            "these settings.")
                                 .arg(closed)
                                 .arg(server.port()));
    EXPECT_EQ(f.advice.settings, (RecommendedSettings{false, false, server.port()}));
}

TEST(ConnectionCheck, APortThatAnswersButIsNoRoomServer) {
    // The echo server sends back whatever it gets, so the port answers but never speaks as a room
    // server; the advice then marks the server unreachable.
    nettest::LoopbackServer echo(nettest::echoHandler());
    const CheckTarget target = at({echo.port()});
    const Finished f = runCheck(target);
    EXPECT_EQ(text(table(f, target)), QStringLiteral("Direct %1: not a room server").arg(echo.port()).toStdString());
    EXPECT_EQ(f.advice.text, QStringLiteral("127.0.0.1 answers on port %1, but not as an Aulora Live room server — "
                                            "check the server's name and port.")
                                 .arg(echo.port()));
    EXPECT_FALSE(f.advice.reachable);
}

TEST(ConnectionCheck, Socks5WithAWrongPasswordBehindAFirewall) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The relay lets through only connections from the proxies' outgoing address, so direct
    // attempts time out instead of being refused.
    RecordingRelay firewall(server.port(), nettest::kProxyOutgoingAddress);
    nettest::Proxies proxies;
    // The test is skipped when the SOCKS proxy cannot be started.
    START_OR_SKIP(proxies.startMicrosocks("ann", "s3cret", nettest::kProxyOutgoingAddress));

    // The proxy kind value 3 is the one whose rows the expected table below names as a SOCKS 5
    // proxy.
    CheckTarget target = at({firewall.port()}, 3, proxies.microsocks.port());
    target.proxy.useProxy = true;
    target.proxy.authentication = true;
    target.proxy.userName = "ann";
    target.proxy.password = "wrong";
    const Finished wrong = runCheck(target);
    const QString proxy = QStringLiteral("SOCKS 5 proxy 127.0.0.1:%1").arg(proxies.microsocks.port());
    const int port = firewall.port();
    // With a wrong password both proxy rows, with and without login, end in refused
    // authentication, and the advice points at the credentials.
    EXPECT_EQ(text(table(wrong, target)),
              text({QStringLiteral("Direct %1: timed out").arg(port),
                    QStringLiteral("%1 with login %2: proxy refused authentication").arg(proxy).arg(port),
                    QStringLiteral("%1 without login %2: proxy refused authentication").arg(proxy).arg(port)}));
    EXPECT_EQ(wrong.advice.text, QStringLiteral("The SOCKS 5 proxy at 127.0.0.1:%1 refused the user name and password "
                                                "— check them in Connection Settings.")
                                     .arg(proxies.microsocks.port()));

    // With the right password the row after the direct one, the proxy attempt with login, must
    // reach the server.
    target.proxy.password = "s3cret";
    const Finished right = runCheck(target);
    EXPECT_EQ(right.rows[2].result, CheckResult::Reached) << right.rows[2].detail.toStdString();
    EXPECT_EQ(right.advice.text, QStringLiteral("Your settings work: the SOCKS 5 proxy at 127.0.0.1:%1 reaches the "
                                                "server on port %2 with its user name and password.")
                                     .arg(proxies.microsocks.port())
                                     .arg(port));
}

// The whole story on a network whose firewall only lets the HTTP proxy out: signing in fails, the failed-connection
// message offers the check, the check names the proxy, one click applies it and the client gets in through it.
// What the check sent on its way to the server is only our version record, never the password.
TEST(ConnectionCheck, OnlyAnHttpProxyGetsThroughAndOneClickUsesIt) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RecordingRelay firewall(server.port(), nettest::kProxyOutgoingAddress);
    nettest::Proxies proxies;
    // The HTTP proxy forwards to the firewall's port with no login of its own and leaves through
    // the one address the firewall lets in.
    START_OR_SKIP(proxies.startTinyproxy(firewall.port(), {}, {}, nettest::kProxyOutgoingAddress));
    const int closed = nettest::freePort();
    const auto& account = server.accounts().at(1);

    // As the failed-connection test below shows for the same layout, the two ports in this link
    // become the ports the check tries.
    SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001,,%4,0/")
                             .arg(firewall.port())
                             .arg(account.user, account.password)
                             .arg(closed));
    auto& settings = client.tdm().settings();
    // Proxy values are filled in but UseProxy is left unset, so signing in goes direct and fails;
    // the applied recommendation must turn UseProxy on.
    settings.SocksVersion = 4;
    settings.ProxyHost = QStringLiteral("127.0.0.1");
    settings.ProxyPort = proxies.tinyproxy.port();
    // The failed-connection box is answered with CheckConnection, the prompt runs a real check
    // with these time-outs, and when it ends the firewall's record of client bytes is copied.
    client.prompt().answers = {CheckConnection};
    client.prompt().realChecks = kTimeouts;
    std::vector<std::uint8_t> sentDuringCheck;
    client.prompt().checkFinished = [&](const ConnectionAdvice&) { sentDuringCheck = firewall.clientBytes(); };

    // The long time-out covers the failed direct attempts, the check and the sign-in through the
    // proxy; on failure the shown box texts are printed.
    ASSERT_TRUE(client.enterRoom(30000)) << client.prompt().boxTexts().join("\n").toStdString();
    EXPECT_EQ(client.tdm().room().room(), 1001);
    ASSERT_EQ(client.prompt().checkAdvice.size(), 1u);
    EXPECT_EQ(client.prompt().checkAdvice[0].text,
              QStringLiteral("Direct connections are blocked; the HTTP proxy at 127.0.0.1:%1 reaches the server on "
                             "port %2 — use these settings.")
                  .arg(proxies.tinyproxy.port())
                  .arg(firewall.port()));
    EXPECT_TRUE(settings.UseProxy);
    EXPECT_TRUE(client.prompt().progress.contains(
        QStringLiteral("Connecting to 127.0.0.1:%1 using 127.0.0.1").arg(firewall.port())));

    // The bytes that passed the firewall during the check must equal exactly one version record
    // built from these values.
    wire::VersionRecord ours;
    ours.setVersion("7.3");
    ours.setReleaseDate("Jun-01-2011");
    EXPECT_EQ(sentDuringCheck, std::vector<std::uint8_t>(ours.raw().begin(), ours.raw().end()));
    // The account password must appear nowhere in those bytes.
    const QByteArray password = account.password.toUtf8();
    EXPECT_FALSE(QByteArray(reinterpret_cast<const char*>(sentDuringCheck.data()),
                            static_cast<qsizetype>(sentDuringCheck.size()))
                     .contains(password));
}

// Without a display the program must run the check and print the table; exit code 0 when a route
// reaches the server, 1 when none does.
TEST(ConnectionCheck, TheCommandLinePrintsTheTableWithoutADisplay) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const int closed = nettest::freePort();
    const int closed2 = nettest::freePort();
    QTemporaryDir config;
    struct Case {
        QString link;
        int exitCode;
        QStringList rows; ///< after the name lookup: route, port and result as printed
        QString recommended;
    };
    const Case cases[] = {
        {QStringLiteral("AUR7JOIN://127.0.0.1,%1,someone,pa55word,1001,,%2,0/").arg(server.port()).arg(closed),
         0,
         {QStringLiteral("Direct %1 reaches the room server").arg(server.port()),
          QStringLiteral("Direct %1 refused").arg(closed)},
         QStringLiteral("Recommended: Your settings work: direct connections reach the server on port %1.")
             .arg(server.port())},
        {QStringLiteral("AUR7JOIN://127.0.0.1,%1,someone,pa55word,1001,,%2,0/").arg(closed).arg(closed2),
         1,
         {QStringLiteral("Direct %1 refused").arg(closed), QStringLiteral("Direct %1 refused").arg(closed2)},
         QStringLiteral("Recommended: Nothing reaches the server at 127.0.0.1 on ports %1, %2 — if your network needs "
                        "a proxy, enter it in Connection Settings and check again; otherwise ask the server's "
                        "administrator whether it is running.")
             .arg(closed)
             .arg(closed2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        QProcess aulora;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both display variables are removed so no graphical platform can be picked up; the
        // temporary config folder keeps the user's own settings out of the run.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("AULORA_CONFIG_DIR"), config.path());
        aulora.setProcessEnvironment(env);
        aulora.start(RoomServerProcess::binary(QStringLiteral("aulora")),
                     {QStringLiteral("--check-connection"), c.link});
        ASSERT_TRUE(aulora.waitForFinished(30000));
        const QString out = QString::fromUtf8(aulora.readAllStandardOutput());
        EXPECT_EQ(aulora.exitCode(), c.exitCode) << out.toStdString() << aulora.readAllStandardError().toStdString();
        QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        // Besides the route rows, the output has one name-lookup line first and one recommendation
        // line last.
        ASSERT_EQ(lines.size(), c.rows.size() + 2) << out.toStdString();
        EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("Name lookup ")));
        EXPECT_EQ(lines.takeLast(), c.recommended);
        // Only the first words are compared: "Direct 9910 refused" has two spaces, so fields 0 to
        // 2 of the collapsed line are taken and any later columns are ignored.
        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(lines[i].simplified().section(u' ', 0, c.rows[i].count(u' ')), c.rows[i])
                << lines[i].toStdString();
        // The password from the link must never be printed.
        EXPECT_FALSE(out.contains(QStringLiteral("pa55word")));
    }
}

// The window after a check against a real server and proxy: every row filled, the recommendation shown, and Apply
// hands its settings back. With AULORA_SCREENSHOT_DIR set, the window is saved there for a look.
TEST(ConnectionCheckWindow, FillsTheTableAndAppliesTheRecommendation) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    nettest::Proxies proxies;
    // This HTTP proxy needs the login ann/s3cret, while the target gives a wrong password, so the
    // proxy row with login is refused.
    START_OR_SKIP(proxies.startTinyproxy(server.port(), "ann", "s3cret"));
    const int closed = nettest::freePort();
    CheckTarget target = at({closed, server.port()}, 4, proxies.tinyproxy.port());
    target.proxy.useProxy = true;
    target.proxy.authentication = true;
    target.proxy.userName = "ann";
    target.proxy.password = "wrong";

    ui::TfrmConnectionCheck window(target, nullptr, kTimeouts);
    QEventLoop loop;
    // The window runs the check itself; the loop returns once it reports the check finished.
    QObject::connect(&window, &ui::TfrmConnectionCheck::checkFinished, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();

    auto* routes = window.findChild<QTreeWidget*>(QStringLiteral("routes"));
    ASSERT_EQ(routes->topLevelItemCount(), 7);
    for (int i = 0; i < routes->topLevelItemCount(); ++i)
        EXPECT_NE(routes->topLevelItem(i)->text(2), resultText(CheckResult::Pending)) << i;
    EXPECT_EQ(routes->topLevelItem(2)->text(2), "reaches the room server");
    EXPECT_EQ(routes->topLevelItem(3)->text(2), "proxy refused authentication");
    // The direct row on the server port (row 2) works, so the recommendation uses it rather than
    // the proxy.
    EXPECT_EQ(window.advice().settings, (RecommendedSettings{false, false, server.port()}));
    // The screenshot is taken only when the variable names a folder.
    if (const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR"); !folder.isEmpty())
        window.grab().save(QDir(folder).filePath(QStringLiteral("connection-check.png")));

    auto* apply = window.findChild<QPushButton*>(QStringLiteral("apply"));
    ASSERT_TRUE(apply->isEnabled());
    // Apply must accept the dialog and hand back exactly the recommended settings.
    apply->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.applied(), (RecommendedSettings{false, false, server.port()}));
}

// The login form's check is asked about the server as typed, with the default fallbacks, and what it applies
// shows in the form's field and the settings.
TEST(ConnectionCheckFlow, TheLoginFormShowsThePortTheCheckApplied) {
    // An empty link makes startSession open the login form, which the prompt drives with the two
    // server texts and the one applied answer.
    SessionClient client{QString()};
    client.tdm().settings().ProxyHost = QStringLiteral("proxy.example");
    client.tdm().settings().SocksVersion = 4;
    client.prompt().loginChecks = {QStringLiteral("rooms.example:9911"), QStringLiteral(" ")};
    client.prompt().checkAnswers = {RecommendedSettings{true, false, 443}};
    EXPECT_FALSE(client.tdm().startSession()); // the form is cancelled after the checks

    // The blank entry is skipped, so only the first text is checked.
    ASSERT_EQ(client.prompt().connectionChecks.size(), 1u) << "an empty server is not checked";
    const CheckTarget& asked = client.prompt().connectionChecks[0];
    EXPECT_EQ(asked.host, "rooms.example");
    // The typed port is tried first, then the fallbacks 3301 and 443.
    EXPECT_EQ(asked.ports, (std::vector<int>{9911, 3301, 443}));
    EXPECT_EQ(asked.proxy.host, "proxy.example");
    // The applied port 443 replaces the one in the first field, while the blank field stays
    // unchanged.
    EXPECT_EQ(client.prompt().serverTextsAfterChecks, (QStringList{"rooms.example:443", " "}));
    EXPECT_TRUE(client.tdm().settings().UseProxy);
    EXPECT_EQ(client.tdm().settings().ServerPort, 443);
}

// Closing the check without applying leaves the failed connection as it was: the settings, then the notice that
// the program closes.
TEST(ConnectionCheckFlow, TheFailedConnectionMessageOffersTheCheck) {
    const int closed = nettest::freePort();
    const int closed2 = nettest::freePort();
    // Both link ports are closed, so the connection fails and the failed-connection box appears.
    SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,u,p,1001,,%2,0/").arg(closed).arg(closed2));
    client.prompt().answers = {CheckConnection};
    EXPECT_FALSE(client.tdm().startSession());

    ASSERT_EQ(client.prompt().connectionChecks.size(), 1u);
    EXPECT_EQ(client.prompt().connectionChecks[0].ports, (std::vector<int>{closed, closed2}));
    // The check ends without applying, so the usual sequence follows: the failure box offering the
    // check, the settings shown once, then the closing notice.
    ASSERT_EQ(client.prompt().boxes.size(), 2u);
    EXPECT_EQ(client.prompt().boxes[0].buttons, unsigned(OK | CheckConnection));
    EXPECT_TRUE(client.prompt().boxes[0].text.startsWith(QStringLiteral("Unable to establish a connection")));
    EXPECT_EQ(client.prompt().settingsShown, 1);
    EXPECT_TRUE(client.prompt().boxes[1].text.startsWith(QStringLiteral("Aulora Live will now close.")));
}
