#pragma once
// The transfer channel: every upload and download of a library item opens a connection of its own to the room
// server (marker 253), sends one request, reads one reply and closes. TFileUploadThread and TFileDownloadThread
// each run one transfer on a thread of their own; what they need of the session is copied in when they are made,
// so a later change of the session cannot reach a running transfer.
//
// Threads: a transfer thread is made, started and stopped on the main thread; its body runs on its own thread and
// reports progress and its end through callbacks called on that thread. stop() ends a blocked transfer at once by
// disconnecting its socket.

#include "net/Proxy.h"
#include "net/TcpClient.h"
#include "wire/DocumentRecords.h"
#include "wire/LoginRecords.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace documents {

/// Where and as whom a transfer connects: the room connection's host and port with the proxy settings, and a
/// copy of the own user record (its id and room go into the request header, its name into `Owner`).
struct TTransferEndpoint {
    std::string host;
    int port = 0;
    net::ProxySettings proxy;
    wire::UserRecord ownUser;
};

/// The request command of an upload: a library file, a presentation (its index file) or a presentation page.
enum class TUploadKind : std::uint16_t {
    LibraryFile = wire::kUploadLibraryFileCode,
    Presentation = wire::kUploadPresentationCode,
    PresentationPage = wire::kUploadPageCode,
};

struct TUploadRequest {
    QString path;
    QString comment;
    QString tag;
    std::int32_t pages = 0;
    std::int32_t roomId = 0;
    TUploadKind kind = TUploadKind::LibraryFile;
    /// `Name` of the item; the file name of the path when empty.
    QString name;
};

struct TDownloadRequest {
    /// `Name` of the item on the server.
    QString name;
    /// Where the file goes; always this path, whatever the server answers.
    QString target;
    QString comment;
};

/// How a transfer ended.
enum class TTransferEnd {
    Done,        ///< stored (upload) or written (download)
    NothingSent, ///< the upload's file does not exist: nothing was sent
    TooLarge,    ///< the file is too large for the channel: nothing was sent
    Refused,     ///< the server answered with a non-zero status
    Failed,      ///< the connection failed, broke or the reply made no sense
};

struct TTransferResult {
    TTransferEnd end = TTransferEnd::Failed;
    /// The server's status when refused.
    std::uint16_t status = 0;
    /// The reply's command: 17 for a library file, 52 for a presentation or a page, 19 for a download.
    std::uint16_t replyCommand = 0;
    /// The result code the callers of the upload have always read: 0, or the server's status when refused.
    int code() const { return end == TTransferEnd::Refused ? status : 0; }
    bool ok() const { return end == TTransferEnd::Done; }
};

/// Bytes of the file moved so far and the file's size. Called on the transfer's thread, now and then.
using TProgressFn = std::function<void(qint64 done, qint64 total)>;

/// Time-outs of the channel.
inline constexpr int kTransferConnectTimeoutMs = 5000;
/// The server may need a while to store a large file before it answers.
inline constexpr int kTransferReplyTimeoutMs = 120000;

/// The bodies of the two transfers over a client that is not connected yet; blocking, for a worker thread.
TTransferResult runUpload(net::TcpClient& socket, const TTransferEndpoint& endpoint, const TUploadRequest& request,
                          const TProgressFn& progress = {});
TTransferResult runDownload(net::TcpClient& socket, const TTransferEndpoint& endpoint, const TDownloadRequest& request,
                            const TProgressFn& progress = {});

/// The record an upload sends in front of the file.
wire::ResourceRecord uploadRecord(const TUploadRequest& request, const wire::UserRecord& ownUser, qint64 fileSize);

/// One transfer on a thread of its own.
class TTransferThread {
public:
    using DoneFn = std::function<void(const TTransferResult&)>;

    virtual ~TTransferThread(); ///< stops and waits
    TTransferThread(const TTransferThread&) = delete;
    TTransferThread& operator=(const TTransferThread&) = delete;

    /// Starts the body; done runs on the transfer's thread when it ends.
    void start(DoneFn done);
    /// Ends the transfer now (it fails) and waits for its thread.
    void stop();
    bool finished() const { return m_finished; }

protected:
    TTransferThread(TTransferEndpoint endpoint, TProgressFn progress);
    virtual TTransferResult body() = 0;

    const TTransferEndpoint m_endpoint;
    const TProgressFn m_progress;
    net::TcpClient m_socket;

private:
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

class TFileUploadThread final : public TTransferThread {
public:
    TFileUploadThread(TTransferEndpoint endpoint, TUploadRequest request, TProgressFn progress = {})
        : TTransferThread(std::move(endpoint), std::move(progress)), m_request(std::move(request)) {}

protected:
    TTransferResult body() override { return runUpload(m_socket, m_endpoint, m_request, m_progress); }

private:
    const TUploadRequest m_request;
};

class TFileDownloadThread final : public TTransferThread {
public:
    TFileDownloadThread(TTransferEndpoint endpoint, TDownloadRequest request, TProgressFn progress = {})
        : TTransferThread(std::move(endpoint), std::move(progress)), m_request(std::move(request)) {}

protected:
    TTransferResult body() override { return runDownload(m_socket, m_endpoint, m_request, m_progress); }

private:
    const TDownloadRequest m_request;
};

} // namespace documents
