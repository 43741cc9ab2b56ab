/*
 * Runs the sign-in on a detached thread that shares a State with the TLoginHandshake, so either
 * may end first. The worker connects, checks the version, sends the login record, then asks for
 * the startup information. Along the way it pushes progress lines into a locked event list that
 * the main thread drains with takeEvents(), and finish() stores the outcome under the same lock.
 * The worker checks the atomic cancelled flag between steps, and cancel() also disconnects the
 * client so that a blocking read ends. The reply readers take a ReadExactly function, so they work
 * on a socket or on test data alike.
 */
#include "protocol/LoginHandshake.h"

#include "keytools/CommonUtils.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/VersionCheck.h"
#include "wire/MessageHeader.h"
#include "wire/Text.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace protocol {
namespace {

constexpr std::size_t kFileChunk = 64 * 1024;

// n = 0 skips the read and returns an empty buffer.
wire::Bytes readBytes(const ReadExactly& read, std::size_t n) {
    wire::Bytes bytes(n);
    if (n)
        read(bytes.data(), n);
    return bytes;
}

} // namespace

std::uint16_t readLoginReply(const ReadExactly& read, wire::UserRecord& user) {
    const auto header = wire::MessageHeader::parse(readBytes(read, wire::MessageHeader::kSize));
    // Only status 0 is followed by a user record; any other status is returned with user left
    // untouched.
    if (header.status == 0) {
        const wire::Bytes body = readBytes(read, wire::UserRecord::kSize);
        wire::ByteReader r(body);
        user.read(r);
    }
    return header.status;
}

QString readStartupReply(const ReadExactly& read, const QString& folder, std::uint32_t maxStored) {
    const auto reply = wire::MessageHeader::parse(readBytes(read, wire::MessageHeader::kSize));
    // With no payload or a refusing status nothing follows the header, so nothing more is read.
    if (reply.length <= 0 || reply.status != 0)
        return {};
    const wire::Bytes body = readBytes(read, wire::StartupInfo::kSize);
    wire::StartupInfo info;
    wire::ByteReader r(body);
    info.read(r);
    const std::uint32_t size = info.fileSize();
    if (size == 0)
        return {};
    // The server names the file: only a plain name may be written into our folder. Whatever is not stored is still
    // read to its last byte, or those bytes would reach the reader as frames.
    const QString name = QString::fromStdString(wire::cp1252ToUtf8(info.fileName()));
    std::unique_ptr<QSaveFile> out;
    // A file that is too large or has a name that is not plain leaves out null, but its bytes are
    // still read.
    if (size <= maxStored && keytools::isPlainFileName(name)) {
        out = std::make_unique<QSaveFile>(folder + name);
        // A file that cannot be opened is likewise read and discarded.
        if (!out->open(QIODevice::WriteOnly))
            out.reset();
    }
    // Chunks are at most 64 KiB. Example: 150000 bytes are read as 65536, 65536 and 18928.
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(size, kFileChunk));
    for (std::uint32_t left = size; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, chunk.size());
        read(chunk.data(), n);
        if (out)
            out->write(reinterpret_cast<const char*>(chunk.data()), static_cast<qint64>(n));
        left -= static_cast<std::uint32_t>(n);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file under name.
    return out && out->commit() ? name : QString();
}

QString serverStatusLine(const net::TcpClient& client, const std::string& state) {
    return QStringLiteral(" Server %1:%2 %3")
        .arg(QString::fromStdString(client.host()))
        .arg(client.port())
        .arg(QString::fromStdString(state));
}

// Shared by the object and its worker; whoever lets go last frees it.
struct TLoginHandshake::State {
    explicit State(HandshakeRequest r) : request(std::move(r)) {}

    void push(HandshakeEvent::Kind kind, QString text) {
        std::lock_guard guard(lock);
        events.push_back({kind, std::move(text)});
    }
    void progress(const QString& text) { push(HandshakeEvent::Kind::Progress, text); }

    void run();
    bool connect(HandshakeOutcome& out);
    void finish(const HandshakeOutcome& out) {
        std::lock_guard guard(lock);
        outcome = out;
        finished = true;
    }

    const HandshakeRequest request;
    // Created together with the state, so client() can hand the same connection to the main thread
    // once the worker has finished with it.
    const std::shared_ptr<net::TcpClient> client = std::make_shared<net::TcpClient>();
    // Read by the worker between steps without taking the lock.
    std::atomic<bool> cancelled{false};

    mutable std::mutex lock; ///< guards what follows
    std::vector<HandshakeEvent> events;
    bool finished = false;
    HandshakeOutcome outcome;
};

// The port first, then each fallback, until one connects; each attempt is bounded by the connect time-out.
bool TLoginHandshake::State::connect(HandshakeOutcome& out) {
    net::TcpClient& c = *client;
    const QString host = QString::fromStdString(request.host);
    const QString suffix =
        request.proxy.useProxy
            ? QCoreApplication::translate("Messages", " using %1").arg(QString::fromStdString(request.proxy.host))
            : QString();
    progress(QCoreApplication::translate("Messages", "Connecting to %1").arg(host));
    net::attachIOHandler(c, request.proxy, false);
    c.setHost(request.host);
    // A port that connects but is refused by the proxy keeps the proxy's code, and the next port
    // is tried. out keeps the values of the last attempt.
    for (int port : request.ports) {
        if (cancelled)
            return false;
        // The socket of a previous attempt is closed before the next port is tried.
        if (c.connected())
            c.disconnect();
        progress(QCoreApplication::translate("Messages", "Connecting to %1:%2%3").arg(host).arg(port).arg(suffix));
        try {
            c.setPort(port);
            c.connect(request.connectTimeoutMs);
            out.port = port;
            const auto failure = net::proxyFailureCode(c, request.proxy);
            out.connectCode = failure.code;
            out.proxyReason = failure.reason;
        } catch (...) {
            // Any exception while connecting, a time-out included, counts as code 13.
            out.connectCode = 13;
        }
        if (out.connectCode == 0)
            return true;
    }
    return false;
}

void TLoginHandshake::State::run() {
    net::TcpClient& c = *client;
    // The callback runs on the worker thread, so it too goes through push() and its lock.
    c.setStatusCallback(
        [this](const std::string& text) { push(HandshakeEvent::Kind::SocketState, serverStatusLine(*client, text)); });
    HandshakeOutcome out;
    const ReadExactly read = [&c](std::uint8_t* buffer, std::size_t n) { c.readExact(buffer, n); };
    // Each failure records its stage, closes the socket and publishes the outcome; finished
    // becomes true only here or at the end of run().
    auto fail = [&](HandshakeOutcome::Stage stage) {
        out.stage = stage;
        c.disconnect();
        finish(out);
    };
    if (!connect(out))
        return fail(HandshakeOutcome::Stage::Connect);

    progress(QCoreApplication::translate("Messages", "Checking version"));
    // A cancel before the version check skips it with result 33, which fails the Version stage.
    out.versionResult =
        cancelled ? std::uint16_t(33)
                  : checkChannelVersion(c, wire::MainChannel, request.versionReadTimeoutMs, out.serverVersion);
    if (out.versionResult != 0)
        return fail(HandshakeOutcome::Stage::Version);

    progress(QCoreApplication::translate("Messages", "Logging In"));
    try {
        wire::LoginRecord login;
        login.setPassword(request.password);
        login.setUserName(request.userName);
        c.writeAll(login.raw().data(), login.raw().size());
        out.loginStatus = readLoginReply(read, out.user);
    } catch (...) {
        out.loginStatus = 13;
    }
    // A cancel during login is reported as a Login failure even when the status was 0.
    if (out.loginStatus != 0 || cancelled)
        return fail(HandshakeOutcome::Stage::Login);

    progress(QCoreApplication::translate("Messages", "User account validated"));
    progress(QCoreApplication::translate("Messages", "Getting startup information"));
    try {
        const wire::Bytes h = wire::buildHeader(code(Msg::msgStartupInfo), out.user.userId(), 0).bytes();
        c.writeAll(h.data(), h.size());
        // The reply is read to its end so that the stream stays in step for whoever takes over the
        // client; the stored name is not used here.
        readStartupReply(read, request.programFolder, request.startupFileMax);
    } catch (...) {
        // Missing or refused startup information is not an error.
    }
    if (cancelled)
        return fail(HandshakeOutcome::Stage::Login);
    out.stage = HandshakeOutcome::Stage::Done;
    finish(out);
}

TLoginHandshake::TLoginHandshake(HandshakeRequest request) : m_state(std::make_shared<State>(std::move(request))) {
    // The thread captures its own copy of the shared state, so it can outlive this object after a
    // cancel.
    std::thread([state = m_state] { state->run(); }).detach();
}

TLoginHandshake::~TLoginHandshake() {
    // A finished worker's connection is left open for the caller that took client(); only an
    // unfinished worker is cancelled.
    if (!finished())
        cancel();
}

std::vector<HandshakeEvent> TLoginHandshake::takeEvents() {
    std::lock_guard guard(m_state->lock);
    // The exchange hands over the batch and leaves an empty list, so each event is taken only
    // once.
    return std::exchange(m_state->events, {});
}

bool TLoginHandshake::finished() const {
    std::lock_guard guard(m_state->lock);
    return m_state->finished;
}

HandshakeOutcome TLoginHandshake::outcome() const {
    std::lock_guard guard(m_state->lock);
    return m_state->outcome;
}

std::shared_ptr<net::TcpClient> TLoginHandshake::client() const {
    return m_state->client;
}

void TLoginHandshake::cancel() {
    m_state->cancelled = true;
    // Disconnecting from this thread is what ends a blocking read; the flag stops the worker
    // before its next step.
    m_state->client->disconnect();
}

} // namespace protocol
