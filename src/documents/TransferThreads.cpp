#include "documents/TransferThreads.h"

#include "protocol/VersionCheck.h"
#include "wire/OleDate.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <chrono>

namespace documents {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Progress goes out at most this often, so a fast transfer does not flood the main thread.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

class ProgressGate {
public:
    ProgressGate(const TProgressFn& fn, qint64 total) : m_fn(fn), m_total(total) {}
    void report(qint64 done, bool force = false) {
        if (!m_fn)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - m_last < kProgressInterval)
            return;
        m_last = now;
        m_fn(done, m_total);
    }

private:
    const TProgressFn& m_fn;
    qint64 m_total;
    std::chrono::steady_clock::time_point m_last{};
};

// Connects with the proxy settings and Nagle off, then opens the transfer channel.
bool openTransferChannel(net::TcpClient& socket, const TTransferEndpoint& endpoint) {
    net::attachIOHandler(socket, endpoint.proxy, false);
    socket.setHost(endpoint.host);
    socket.setPort(endpoint.port);
    socket.connect(kTransferConnectTimeoutMs);
    // A refusing HTTP proxy leaves the client unconnected without throwing.
    if (!socket.connected())
        return false;
    std::string serverVersion;
    return protocol::checkChannelVersion(socket, wire::TransferChannel, kTransferConnectTimeoutMs, serverVersion) == 0;
}

wire::MessageHeader requestHeader(std::uint16_t command, const wire::UserRecord& own, std::int64_t length) {
    auto h = wire::buildHeader(command, own.userId(), static_cast<std::int16_t>(own.room()));
    h.length = static_cast<std::int32_t>(length);
    return h;
}

wire::MessageHeader readReply(net::TcpClient& socket) {
    socket.setReadTimeout(kTransferReplyTimeoutMs);
    std::array<std::uint8_t, wire::MessageHeader::kSize> bytes;
    socket.readExact(bytes.data(), bytes.size());
    return wire::MessageHeader::parse(bytes);
}

TTransferResult replied(const wire::MessageHeader& reply) {
    TTransferResult r;
    r.replyCommand = reply.command;
    r.status = reply.status;
    r.end = reply.status == 0 ? TTransferEnd::Done : TTransferEnd::Refused;
    return r;
}

// Writes the file after the record. A server that refuses the upload answers as soon as it has read the record;
// the answer is looked for between pieces, so a refused large file stops early instead of being sent whole.
// True when the whole file went out, false when an answer came first.
bool streamFile(net::TcpClient& socket, QFile& file, qint64 size, ProgressGate& gate) {
    std::vector<char> chunk(kChunkBytes);
    qint64 sent = 0;
    while (sent < size) {
        const qint64 n = file.read(chunk.data(), qint64(std::min<qint64>(kChunkBytes, size - sent)));
        if (n <= 0)
            throw net::NetError("the file could not be read to its end");
        socket.writeAll(chunk.data(), std::size_t(n));
        sent += n;
        gate.report(sent);
        if (sent < size && socket.waitReadable(0))
            return false;
    }
    gate.report(sent, true);
    return true;
}

} // namespace

wire::ResourceRecord uploadRecord(const TUploadRequest& request, const wire::UserRecord& ownUser, qint64 fileSize) {
    const QFileInfo info(request.path);
    const QString name = request.name.isEmpty() ? info.fileName() : request.name;
    const QString suffix = info.suffix();
    wire::ResourceRecord rec;
    rec.setId(0);
    rec.setName(name.toStdString());
    rec.setPath(request.path.toStdString());
    rec.setSize(static_cast<std::int32_t>(fileSize));
    rec.setExt(suffix.isEmpty() ? std::string() : (u'.' + suffix).toStdString());
    rec.setComment(request.comment.trimmed().toStdString());
    rec.setOwner(ownUser.fullName());
    rec.setUploaded(wire::oleNow());
    rec.setPages(request.pages);
    rec.setRoomId(request.roomId);
    rec.setTag(request.tag.trimmed().toStdString());
    return rec;
}

TTransferResult runUpload(net::TcpClient& socket, const TTransferEndpoint& endpoint, const TUploadRequest& request,
                          const TProgressFn& progress) {
    const QFileInfo info(request.path);
    if (!info.isFile())
        return {TTransferEnd::NothingSent};
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly))
        return {TTransferEnd::NothingSent};
    const qint64 size = file.size();
    if (size > wire::kMaxTransferFileBytes)
        return {TTransferEnd::TooLarge};
    try {
        if (!openTransferChannel(socket, endpoint))
            return {TTransferEnd::Failed};
        const auto record = uploadRecord(request, endpoint.ownUser, size);
        const auto header = requestHeader(std::uint16_t(request.kind), endpoint.ownUser,
                                          size + std::int64_t(wire::ResourceRecord::kSize));
        wire::ByteWriter w(wire::MessageHeader::kSize + wire::ResourceRecord::kSize);
        header.write(w);
        record.write(w);
        socket.writeAll(w.buffer().data(), w.size());
        ProgressGate gate(progress, size);
        streamFile(socket, file, size, gate);
        const TTransferResult result = replied(readReply(socket));
        socket.disconnect();
        return result;
    } catch (const std::exception&) {
        socket.disconnect();
        return {TTransferEnd::Failed};
    }
}

TTransferResult runDownload(net::TcpClient& socket, const TTransferEndpoint& endpoint, const TDownloadRequest& request,
                            const TProgressFn& progress) {
    try {
        if (!openTransferChannel(socket, endpoint))
            return {TTransferEnd::Failed};
        wire::ResourceRecord ask;
        ask.setId(wire::ResourceRecord::kDownloadRequestId);
        ask.setName(request.name.toStdString());
        ask.setPath(request.target.toStdString());
        ask.setComment(request.comment.toStdString());
        wire::ByteWriter w(wire::MessageHeader::kSize + wire::ResourceRecord::kShortSize);
        requestHeader(wire::kDownloadCode, endpoint.ownUser, wire::ResourceRecord::kShortSize).write(w);
        w.bytes(ask.shortBytes());
        socket.writeAll(w.buffer().data(), w.size());

        const auto reply = readReply(socket);
        TTransferResult result = replied(reply);
        if (!result.ok()) {
            socket.disconnect();
            return result;
        }
        // The reply is a short record and the file. Its Size must fit the announced length; its Path is never
        // used: the file goes where this client asked, so a server cannot make it write anywhere else.
        if (reply.length < std::int32_t(wire::ResourceRecord::kShortSize))
            throw net::NetError("short download reply");
        std::array<std::uint8_t, wire::ResourceRecord::kShortSize> recordBytes;
        socket.readExact(recordBytes.data(), recordBytes.size());
        wire::ResourceRecord rec;
        wire::ByteReader r(recordBytes);
        rec.readShort(r);
        const qint64 size = rec.size();
        if (size < 0 || size > qint64(reply.length) - qint64(wire::ResourceRecord::kShortSize))
            throw net::NetError("download size outside the reply");

        // Written beside the target and moved over it only when complete: a failed download leaves no file, and
        // an older file at the target stays until a download replaces it.
        QSaveFile out(request.target);
        if (!out.open(QIODevice::WriteOnly))
            throw net::NetError("the target cannot be written");
        ProgressGate gate(progress, size);
        std::vector<char> chunk(kChunkBytes);
        for (qint64 got = 0; got < size;) {
            const auto n = std::size_t(std::min<qint64>(kChunkBytes, size - got));
            socket.readExact(chunk.data(), n);
            if (out.write(chunk.data(), qint64(n)) != qint64(n))
                throw net::NetError("the target cannot be written");
            got += qint64(n);
            gate.report(got);
        }
        gate.report(size, true);
        socket.disconnect();
        if (!out.commit())
            return {TTransferEnd::Failed};
        return result;
    } catch (const std::exception&) {
        socket.disconnect();
        return {TTransferEnd::Failed};
    }
}

TTransferThread::TTransferThread(TTransferEndpoint endpoint, TProgressFn progress)
    : m_endpoint(std::move(endpoint)), m_progress(std::move(progress)) {}

TTransferThread::~TTransferThread() {
    stop();
    net::releaseIOHandler(m_socket);
}

void TTransferThread::start(DoneFn done) {
    m_thread = std::thread([this, done = std::move(done)] {
        const TTransferResult result = body();
        m_finished = true;
        if (done)
            done(result);
    });
}

void TTransferThread::stop() {
    if (!m_thread.joinable())
        return;
    // A body that was about to connect would connect after a single disconnect: repeat until it has ended.
    while (!m_finished) {
        m_socket.disconnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_thread.join();
}

} // namespace documents
