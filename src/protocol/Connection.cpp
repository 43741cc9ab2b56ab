// Opening the main connection and the login handshake.

#include "keytools/CommonUtils.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/ReaderThread.h"
#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"
#include "protocol/VersionCheck.h"
#include "protocol/WriterThread.h"
#include "wire/OleDate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

namespace protocol {
namespace {

constexpr int kConnectTimeoutMs = 7000;
constexpr int kVersionReadTimeoutMs = 10000;
constexpr int kStartupFileMax = 64 * 1024 * 1024;

const QString kProxyFailedText = QStringLiteral(
    "The connection to the Proxy server failed.\r\nSome proxies may require additional username/password "
    "authentication.\r\nPlease check your proxy settings and try again.");

// The ports a connection tries; when it has no fallbacks (the login form), also the ones a join link has by
// default, so the check can point to them.
std::vector<int> portsToCheck(int port, int fallback1, int fallback2) {
    if (fallback1 <= 0 && fallback2 <= 0)
        return checkPorts({port, kDefaultFallback1, kDefaultFallback2});
    return checkPorts({port, fallback1, fallback2});
}

} // namespace

int TDM::connectToServer(const QString& host, int port, int fallback1, int fallback2) {
    m_prompt.showProgress(QStringLiteral("Connecting to ") + host);
    if (m_vcrClient.connected())
        m_vcrClient.disconnect();
    const net::ProxySettings proxy = proxySettings();
    net::attachIOHandler(m_vcrClient, proxy, false);
    m_vcrClient.setHost(host.toStdString());
    const QString suffix = m_settings.UseProxy ? QStringLiteral(" using ") + m_settings.ProxyHost : QString();

    int code = 13;
    std::string reason;
    auto attempt = [&](int p) {
        m_prompt.showProgress(QStringLiteral("Connecting to %1:%2%3").arg(host).arg(p).arg(suffix));
        try {
            m_vcrClient.setPort(p);
            m_vcrClient.connect(kConnectTimeoutMs);
            m_port = p;
            const auto failure = net::proxyFailureCode(m_vcrClient, proxy);
            code = failure.code;
            reason = failure.reason;
        } catch (...) {
            code = 13;
        }
    };
    attempt(port);
    for (int fallback : {fallback1, fallback2}) {
        if (code == 0 || fallback <= 0)
            continue;
        if (m_vcrClient.connected())
            m_vcrClient.disconnect();
        attempt(fallback);
    }
    if (code == 0)
        return 0;
    if (m_vcrClient.connected())
        m_vcrClient.disconnect();

    QString text;
    if (!m_settings.UseProxy)
        text = QString::fromStdString(statusText(code));
    else if (code <= 100)
        text = kProxyFailedText;
    else
        text = QStringLiteral("The proxy server (%1) denied the connection with the following response:\r\n\r\nHTTP "
                              "%2 %3\r\n\r\nPlease check your proxy server settings and try again.")
                   .arg(m_settings.ProxyHost)
                   .arg(code)
                   .arg(QString::fromStdString(reason));
    m_prompt.hideProgress();
    if (m_prompt.messageBox(text, BoxKind::Error, OK | CheckConnection) == CheckConnection) {
        if (const auto applied = checkConnection(host, port, fallback1, fallback2)) {
            // The user took a route that the check saw working: try it now instead of closing.
            std::vector<int> others = checkPorts({port, fallback1, fallback2});
            std::erase(others, applied->port);
            others.resize(2, 0);
            return connectToServer(host, applied->port, others[0], others[1]);
        }
    }
    m_prompt.showConnectionSettings(false);
    m_prompt.messageBox(QStringLiteral("Aulora Live will now close. The setting will take effect the next time you "
                                       "try to log in."),
                        BoxKind::Information, OK);
    return code;
}

std::optional<RecommendedSettings> TDM::checkConnection(const QString& host, int port, int fallback1, int fallback2) {
    const auto applied =
        m_prompt.runConnectionCheck(checkTarget(host, portsToCheck(port, fallback1, fallback2), m_settings));
    if (applied)
        applyRecommendedSettings(*applied, m_settings, *m_store);
    return applied;
}

CheckTarget TDM::connectionCheckTarget() const {
    return checkTarget(m_host, portsToCheck(m_port, m_fallback1, m_fallback2), m_settings);
}

std::uint16_t TDM::checkVersion(net::TcpClient& c, std::uint32_t marker, bool silent) {
    const ChannelOpening opening = openChannel(c, marker, kVersionReadTimeoutMs);
    const std::uint16_t result = opening.status;
    const std::string& serverVersion = opening.serverVersion;
    if (silent || result == 0)
        return result;

    const QString version = QString::fromStdString(wire::cp1252ToUtf8(serverVersion));
    m_prompt.hideProgress();
    if (result == kVersionMismatchStatus) {
        const QString text =
            QStringLiteral("The server you are trying to connect to runs a different Aulora Live version. \r\nThe "
                           "server version is %1. Your plug-in version is %2\r\nClick the OK button to open a "
                           "download page and get the correct plug-in version.")
                .arg(version, QString::fromLatin1(kProductVersion));
        if (m_prompt.messageBox(text, BoxKind::Information, OK | Cancel) == OK)
            m_prompt.openUrl(m_settings.DownloadURL + QStringLiteral("?topic=plugindownload&v=") + version);
    } else if (m_settings.UseProxy) {
        m_prompt.messageBox(QStringLiteral("The Proxy server closed the connection. Please check your Proxy settings "
                                           "and configuration and try again."),
                            BoxKind::Error, OK);
    } else {
        m_prompt.messageBox(QStringLiteral("An error occured while matching the Aulora Live Virtual room version. "),
                            BoxKind::Error, OK);
    }
    return result;
}

bool TDM::loginHandshake(net::TcpClient& c) {
    m_prompt.showProgress(QStringLiteral("Logging In"));
    std::uint16_t result = 13;
    try {
        wire::LoginRecord login;
        login.setPassword(wire::utf8ToCp1252(m_password.toStdString()));
        login.setUserName(wire::utf8ToCp1252(m_userName.toStdString()));
        c.writeAll(login.raw().data(), login.raw().size());
        const auto header = wire::MessageHeader::parse(readBytes(c, wire::MessageHeader::kSize));
        result = header.status;
        if (result == 0) {
            const wire::Bytes body = readBytes(c, wire::UserRecord::kSize);
            wire::ByteReader r(body);
            m_ownUser.read(r);
        }
    } catch (...) {
        result = 13;
    }
    if (result == 0)
        return true;
    m_prompt.hideProgress();
    m_prompt.messageBox(QStringLiteral("Access Denied ! [with response code: %1]\r\nError description is: \r\n%2")
                            .arg(result)
                            .arg(QString::fromStdString(statusText(result))),
                        BoxKind::Error, OK);
    return false;
}

void TDM::readStartupInformation(net::TcpClient& c) {
    m_prompt.showProgress(QStringLiteral("Getting startup information"));
    try {
        auto header = wire::buildHeader(code(Msg::msgStartupInfo), ownUserId(), 0);
        const wire::Bytes h = header.bytes();
        c.writeAll(h.data(), h.size());
        const auto reply = wire::MessageHeader::parse(readBytes(c, wire::MessageHeader::kSize));
        if (reply.length <= 0 || reply.status != 0)
            return;
        const wire::Bytes body = readBytes(c, wire::StartupInfo::kSize);
        wire::StartupInfo info;
        wire::ByteReader r(body);
        info.read(r);
        if (info.fileSize() == 0)
            return;
        if (info.fileSize() > kStartupFileMax)
            throw net::NetError("startup file too large");
        // The bytes are always consumed so the stream stays in step, even when the name is refused.
        const wire::Bytes file = readBytes(c, info.fileSize());
        const QString name = QString::fromStdString(wire::cp1252ToUtf8(info.fileName()));
        // The server names the file: only a plain name may be written into our folder.
        if (!keytools::isPlainFileName(name))
            return;
        QSaveFile out(m_folders.program + name);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
            out.commit();
        }
    } catch (...) {
        // Missing or refused startup information is not an error.
    }
}

std::int32_t TDM::systemTimeZoneBias() const {
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
}

bool TDM::connectAndLogin() {
    m_prompt.showProgress(QStringLiteral("Trying to connect to remote server"));
    writeSettingNow(*m_store, "ServerIP", m_host);
    writeSettingNow(*m_store, "ServerPort", m_port);
    m_settings.ServerIP = m_host;
    m_settings.ServerPort = m_port;
    if (connectToServer(m_host, m_port, m_fallback1, m_fallback2) != 0)
        return false;

    m_prompt.showProgress(QStringLiteral("Checking version"));
    if (checkVersion(m_vcrClient, wire::MainChannel, false) != 0) {
        m_vcrClient.disconnect();
        return false;
    }
    // Before the reply the client fills these itself.
    m_ownUser.setUserId(0);
    m_ownUser.setUserName(m_userName.toStdString());
    m_ownUser.setPassword(wire::utf8ToCp1252(m_password.toStdString()));
    m_ownUser.setJoinRoom(static_cast<std::int16_t>(m_linkRoom));
    m_ownUser.setLoginTime(wire::oleNow());
    m_ownUser.setTimeZoneBias(systemTimeZoneBias());
    if (!loginHandshake(m_vcrClient)) {
        m_vcrClient.disconnect();
        return false;
    }

    m_prompt.showProgress(QStringLiteral("User account validated"));
    if (m_startup.mode != StartMode::JoinLink) {
        const bool remember = m_settings.RememberMe;
        writeSettingNow(*m_store, "UserID", remember ? ownUserId() : 0);
        writeSettingNow(*m_store, "UserName", remember ? m_userName : QString());
        writeSettingNow(*m_store, "Password", remember ? m_password : QString());
    }
    readStartupInformation(m_vcrClient);

    m_prompt.showProgress(QStringLiteral("Starting communication services"));
    emit titleChanged(QString::fromStdString(m_ownUser.fullName()) + QStringLiteral(" in a virtual session"));
    emit serverPanelChanged(QStringLiteral(" Server: %1:%2").arg(m_host).arg(m_port));
    emit roomPanelChanged(QStringLiteral(" Room: Not selected"));
    startReader();
    startWriter();
    applyConnectionSpeed(m_settings.ConnectionSpeedBytesPerSec, true);
    return true;
}

} // namespace protocol
