// Opening the main connection and the login handshake.

#include "protocol/LoginHandshake.h"
#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"
#include "protocol/VersionCheck.h"
#include "wire/OleDate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>

namespace protocol {
namespace {

// Per connect attempt and for reading the server's version reply; both values go into the
// handshake request.
constexpr int kConnectTimeoutMs = 7000;
constexpr int kVersionReadTimeoutMs = 10000;
// 64 MiB, passed to the handshake as startupFileMax.
constexpr std::uint32_t kStartupFileMax = 64u * 1024u * 1024u;
// How often the main thread looks at the handshake's progress while it waits.
constexpr int kHandshakePollMs = 15;

// QT_TRANSLATE_NOOP only marks the text for translation extraction; the string stored here is the
// source text.
const QString kWillCloseText = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "Aulora Live will now close. The setting will take effect the next time you try to log in."));
// A reconnect that fails leaves the session window open, so its message says what happens next.
const QString kReconnectFailedText = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The connection to the server could not be restored. Aulora Live stays open: try \"Reset Connection\" again "
    "once the server can be reached. Unless it is restored, the session closes 10 minutes after the connection was "
    "lost."));

const QString kProxyFailedText = QStringLiteral(
    "The connection to the Proxy server failed.\r\nSome proxies may require additional username/password "
    "authentication.\r\nPlease check your proxy settings and try again.");

// The ports a connection tries; when it has no fallbacks (the login form), also the ones a join link has by
// default, so the check can point to them.
std::vector<int> portsToCheck(int port, int fallback1, int fallback2) {
    // Login-form connections carry no fallbacks (both zero or less), so the check also tries the
    // default fallback ports; e.g. port 5000 with 0 and 0 is checked with 5000, kDefaultFallback1
    // and kDefaultFallback2.
    if (fallback1 <= 0 && fallback2 <= 0)
        return checkPorts({port, kDefaultFallback1, kDefaultFallback2});
    return checkPorts({port, fallback1, fallback2});
}

} // namespace

// The failed connection's message, and the connection check it offers. Returns the ports to try next when the user
// applied a route the check saw working; nullopt when the sign-in ends here.
std::optional<std::vector<int>> TDM::explainConnectFailure(const HandshakeOutcome& outcome,
                                                           const std::vector<int>& ports) {
    QString text;
    // Without a proxy, the connect code maps to a status text; with one, codes up to 100 mean the
    // proxy itself failed, and higher codes are shown as the HTTP status the proxy answered with,
    // together with its reason.
    if (!m_settings.UseProxy)
        text = statusMessage(outcome.connectCode);
    else if (outcome.connectCode <= 100)
        text = kProxyFailedText;
    else
        text = QCoreApplication::translate("Messages", "The proxy server (%1) denied the connection with the "
                                                       "following response:\r\n\r\nHTTP %2 %3\r\n\r\nPlease check "
                                                       "your proxy server settings and try again.")
                   .arg(m_settings.ProxyHost)
                   .arg(outcome.connectCode)
                   .arg(QString::fromStdString(outcome.proxyReason));
    m_prompt.hideProgress();
    // ports is never empty here: signIn starts it with m_port, and every retry list holds at least
    // the applied port.
    const int port = ports.at(0);
    const int fallback1 = ports.size() > 1 ? ports[1] : 0;
    const int fallback2 = ports.size() > 2 ? ports[2] : 0;
    // Only the Check Connection button runs the check; OK falls through to the settings window and
    // the closing message.
    if (m_prompt.messageBox(text, BoxKind::Error, OK | CheckConnection) == CheckConnection) {
        if (const auto applied = checkConnection(m_host, port, fallback1, fallback2)) {
            // The user took a route that the check saw working: try it now instead of giving up.
            std::vector<int> others = checkPorts({port, fallback1, fallback2});
            // The applied port is taken out of the list and put in front, so the next handshake
            // starts with it; e.g. 5000, 443, 80 with 443 applied leads with 443.
            std::erase(others, applied->port);
            others.insert(others.begin(), applied->port);
            return others;
        }
    }
    // Reached when the check was declined or applied nothing; the closing text depends on whether
    // a room had already been entered.
    m_prompt.showConnectionSettings(false);
    m_prompt.messageBox(m_roomEntered ? kReconnectFailedText : kWillCloseText, BoxKind::Information, OK);
    return std::nullopt;
}

std::optional<RecommendedSettings> TDM::checkConnection(const QString& host, int port, int fallback1, int fallback2) {
    const auto applied =
        m_prompt.runConnectionCheck(checkTarget(host, portsToCheck(port, fallback1, fallback2), m_settings));
    // The recommended settings go to both the live settings and the store before returning.
    if (applied)
        applyRecommendedSettings(*applied, m_settings, *m_store);
    return applied;
}

CheckTarget TDM::connectionCheckTarget() const {
    // Uses the same port-list rule as a failed connect, built from the current host and ports.
    return checkTarget(m_host, portsToCheck(m_port, m_fallback1, m_fallback2), m_settings);
}

std::uint16_t TDM::checkVersion(net::TcpClient& c, std::uint32_t marker, bool silent) {
    std::string serverVersion;
    const std::uint16_t result = checkChannelVersion(c, marker, kVersionReadTimeoutMs, serverVersion);
    // A result of zero means the versions matched; silent callers get only the code.
    if (!silent && result != 0)
        reportVersionFailure(result, serverVersion);
    return result;
}

void TDM::reportVersionFailure(std::uint16_t result, const std::string& serverVersion) {
    // The server's version arrives as cp1252 bytes and is converted to UTF-8 before it becomes a
    // QString.
    const QString version = QString::fromStdString(wire::cp1252ToUtf8(serverVersion));
    m_prompt.hideProgress();
    // Only a version mismatch offers the download page, with the server's version appended to the
    // download URL as v=.
    if (result == kVersionMismatchStatus) {
        const QString text =
            QCoreApplication::translate("Messages",
                                        "The server you are trying to connect to runs a different Aulora Live "
                                        "version. \r\nThe server version is %1. Your plug-in version is %2\r\nClick "
                                        "the OK button to open a download page and get the correct plug-in version.")
                .arg(version, QString::fromLatin1(kProductVersion));
        if (m_prompt.messageBox(text, BoxKind::Information, OK | Cancel) == OK)
            m_prompt.openUrl(m_settings.DownloadURL + QStringLiteral("?topic=plugindownload&v=") + version);
    } else if (m_settings.UseProxy) {
        m_prompt.messageBox(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The Proxy server closed the connection. "
                                                                         "Please check your Proxy settings and "
                                                                         "configuration and try again.")),
                            BoxKind::Error, OK);
    } else {
        m_prompt.messageBox(QStringLiteral(QT_TRANSLATE_NOOP(
                                "Messages", "An error occured while matching the Aulora Live Virtual room version. ")),
                            BoxKind::Error, OK);
    }
}

std::int32_t TDM::systemTimeZoneBias() const {
    // offsetFromUtc is in seconds east of UTC; the bias is in minutes with the sign flipped, e.g.
    // UTC+2 gives -(7200 / 60) = -120.
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
}

std::optional<HandshakeOutcome> TDM::runHandshake(const std::vector<int>& ports) {
    HandshakeRequest request;
    request.host = m_host.toStdString();
    request.ports = ports;
    request.proxy = proxySettings();
    // The name and password go on the wire as cp1252 bytes.
    request.userName = wire::utf8ToCp1252(m_userName.toStdString());
    request.password = wire::utf8ToCp1252(m_password.toStdString());
    request.programFolder = m_folders.program;
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.versionReadTimeoutMs = kVersionReadTimeoutMs;
    request.startupFileMax = kStartupFileMax;
    TLoginHandshake handshake(std::move(request));

    // The window keeps painting and answering while the worker waits on the network; Cancel (or the program
    // quitting) ends the wait at once.
    QEventLoop loop;
    bool cancelled = false;
    // Drains the queued handshake events on the main thread: progress texts go to the progress
    // box, and all others go to the server panel.
    auto deliver = [&] {
        for (const HandshakeEvent& e : handshake.takeEvents()) {
            if (e.kind == HandshakeEvent::Kind::Progress)
                m_prompt.showProgress(e.text);
            else
                emit serverPanelChanged(e.text);
        }
    };
    QTimer poll;
    poll.setInterval(kHandshakePollMs);
    // Polled every 15 ms instead of signalled; each tick delivers events first, so the loop ends
    // only after the events that came before the finish have been shown.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        deliver();
        if (handshake.finished())
            loop.quit();
    });
    // The cancel hook captures locals by reference, so it is cleared right after the loop, before
    // they go out of scope.
    m_prompt.setProgressCancel([&] {
        cancelled = true;
        loop.quit();
    });
    poll.start();
    loop.exec();
    m_prompt.setProgressCancel({});
    // Events queued between the last poll and the end of the loop are delivered too.
    deliver();
    // Any end of the loop that did not come with a finished handshake counts as a cancel, and the
    // worker is told to stop.
    if (cancelled || !handshake.finished()) {
        handshake.cancel();
        m_prompt.hideProgress();
        return std::nullopt;
    }
    const HandshakeOutcome outcome = handshake.outcome();
    if (outcome.stage == HandshakeOutcome::Stage::Done)
        m_vcrClient.adopt(*handshake.client());
    return outcome;
}

bool TDM::connectAndLogin() {
    return signIn() == SignInResult::SignedIn;
}

TDM::SignInResult TDM::signIn() {
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Trying to connect to remote server"));
    // The host and port are written to the store before connecting, whatever the outcome.
    writeSettingNow(*m_store, "ServerIP", m_host);
    writeSettingNow(*m_store, "ServerPort", m_port);
    m_settings.ServerIP = m_host;
    m_settings.ServerPort = m_port;
    if (m_vcrClient.connected())
        m_vcrClient.disconnect();

    // Before the reply the client fills these itself.
    m_ownUser.setUserId(0);
    m_ownUser.setUserName(m_userName.toStdString());
    m_ownUser.setPassword(wire::utf8ToCp1252(m_password.toStdString()));
    m_ownUser.setJoinRoom(static_cast<std::int16_t>(m_linkRoom));
    m_ownUser.setLoginTime(wire::oleNow());
    m_ownUser.setTimeZoneBias(systemTimeZoneBias());

    // Fallbacks of zero or less are left out; e.g. 5000, 0, 443 gives the list 5000, 443.
    std::vector<int> ports = {m_port};
    for (int fallback : {m_fallback1, m_fallback2})
        if (fallback > 0)
            ports.push_back(fallback);
    std::optional<HandshakeOutcome> outcome;
    // Only connect failures loop: each one asks the user, and a route the check saw working
    // replaces the port list for another handshake; every other stage leaves the loop.
    for (;;) {
        outcome = runHandshake(ports);
        if (!outcome)
            return SignInResult::Cancelled;
        if (outcome->stage != HandshakeOutcome::Stage::Connect)
            break;
        const auto retry = explainConnectFailure(*outcome, ports);
        if (!retry)
            return SignInResult::Failed;
        ports = *retry;
    }
    // The port that actually connected replaces m_port, so the server panel below shows it.
    m_port = outcome->port;
    if (outcome->stage == HandshakeOutcome::Stage::Version) {
        reportVersionFailure(outcome->versionResult, outcome->serverVersion);
        return SignInResult::Failed;
    }
    if (outcome->stage == HandshakeOutcome::Stage::Login) {
        m_prompt.hideProgress();
        m_prompt.messageBox(accessDeniedText(outcome->loginStatus), BoxKind::Error, OK);
        return SignInResult::Failed;
    }
    m_ownUser = outcome->user;
    // A join-link sign-in leaves the stored credentials alone; any other sign-in saves them or
    // blanks them according to RememberMe.
    if (m_startup.mode != StartMode::JoinLink) {
        const bool remember = m_settings.RememberMe;
        writeSettingNow(*m_store, "UserID", remember ? ownUserId() : 0);
        writeSettingNow(*m_store, "UserName", remember ? m_userName : QString());
        writeSettingNow(*m_store, "Password", remember ? m_password : QString());
    }

    m_prompt.showProgress(QCoreApplication::translate("Messages", "Starting communication services"));
    emit titleChanged(QCoreApplication::translate("Messages", "%1 in a virtual session")
                          .arg(QString::fromStdString(m_ownUser.fullName())));
    emit serverPanelChanged(QCoreApplication::translate("Messages", " Server: %1:%2").arg(m_host).arg(m_port));
    emit roomPanelChanged(QCoreApplication::translate("Messages", " Room: Not selected"));
    // The reader and writer start only after m_vcrClient has adopted the handshake's client.
    startReader();
    startWriter();
    applyConnectionSpeed(m_settings.ConnectionSpeedBytesPerSec, true);
    return SignInResult::SignedIn;
}

} // namespace protocol
