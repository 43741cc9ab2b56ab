/*
 * Builds a participant picture's file path and web address from the session's folders and service
 * record, and downloads the picture on its own worker thread, which reports back on the main
 * thread. Finished workers are joined at the next fetch and any others at destruction.
 */
#include "session/PictureFetcher.h"

#include "net/HttpClient.h"
#include "protocol/MainThreadGate.h"

#include <QPointer>

namespace session {

TPictureFetcher::TPictureFetcher(protocol::TDM& tdm) : m_tdm(tdm) {}

TPictureFetcher::~TPictureFetcher() {
    for (auto& w : m_workers)
        w.thread.join();
}

QString TPictureFetcher::picturePath(std::int32_t userId) const {
    // No separator is inserted, so id 42 gives the userPictures folder text followed directly by
    // "42.jpg".
    return m_tdm.folders().userPictures + QString::number(userId) + QStringLiteral(".jpg");
}

QString TPictureFetcher::pictureUrl(std::int32_t userId) const {
    const QString base = QString::fromStdString(wire::cp1252ToUtf8(m_tdm.serviceRecord().pictureBaseAddress()));
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/userimages/") + QString::number(userId) + QStringLiteral(".jpg");
}

bool TPictureFetcher::fetchPicture(std::int32_t userId, QObject* receiver,
                                   std::function<void(std::int32_t, bool)> done) {
    const QString url = pictureUrl(userId);
    // Nothing is started here, so done is never called.
    if (m_tdm.playback() || url.isEmpty())
        return false;
    // Finished workers are collected here, so the list never grows with the session.
    std::erase_if(m_workers, [](Worker& w) {
        if (!*w.finished)
            return false;
        w.thread.join();
        return true;
    });
    // The thread's closure keeps its own share of the finished flag, so the vector reallocating or
    // moving this Worker does not affect it.
    Worker& w = m_workers.emplace_back();
    // The answer goes through the hub, which outlives every worker; the receiver may be gone by then.
    QPointer<QObject> target(receiver);
    auto report = [target, userId, done = std::move(done)](bool ok) {
        if (target)
            done(userId, ok);
    };
    // Address, path and proxy settings are copied on the main thread, so the worker reads no
    // session state.
    w.thread = std::thread([this, url = url.toStdString(), path = picturePath(userId).toStdString(),
                            proxy = m_tdm.proxySettings(), report, finished = w.finished] {
        const bool ok = net::httpDownload(url, path, proxy, kTimeoutMs).ok;
        // The flag is set only after the report is posted, so a collected worker has always handed
        // over its answer.
        protocol::runOnMain(&m_tdm, [report, ok] { report(ok); });
        *finished = true;
    });
    return true;
}

} // namespace session
