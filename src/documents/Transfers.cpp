/*
 * Starts each transfer thread under an id from a counter and keeps it in a map until it ends. A
 * thread's progress and end callbacks arrive on its own thread and are passed through
 * protocol::runOnMain before the signals are emitted. upload and download read m_nextId before
 * start increments it, so the progress callback carries the same id that start hands out. The busy
 * cursor is set when the map goes from empty to one transfer and restored when it empties again.
 */
#include "documents/Transfers.h"

#include "protocol/MainThreadGate.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

namespace documents {

TTransfers::TTransfers(QObject* parent) : QObject(parent) {}

TTransfers::~TTransfers() {
    // Each stop ends a running transfer and waits for its thread, so no thread outlives this
    // object.
    for (auto& [id, thread] : m_threads)
        thread->stop();
    if (m_busyCursor)
        QGuiApplication::restoreOverrideCursor();
}

int TTransfers::upload(const TTransferEndpoint& endpoint, const TUploadRequest& request, Done done) {
    const QString title = request.name.isEmpty() ? QFileInfo(request.path).fileName() : request.name;
    // Read before start does m_nextId++, and nothing in between changes it. With m_nextId at 3,
    // both progressOf and start use 3, and 4 is left for the next transfer.
    const int id = m_nextId;
    return start(std::make_unique<TFileUploadThread>(endpoint, request, progressOf(id)), title, true, std::move(done));
}

int TTransfers::download(const TTransferEndpoint& endpoint, const TDownloadRequest& request, Done done) {
    const int id = m_nextId;
    return start(std::make_unique<TFileDownloadThread>(endpoint, request, progressOf(id)), request.name, false,
                 std::move(done));
}

TProgressFn TTransfers::progressOf(int id) {
    return [this, id](qint64 done, qint64 total) {
        // This runs on the transfer's thread, so the emit is wrapped in runOnMain rather than made
        // here.
        protocol::runOnMain(this, [this, id, done, total] { emit progress(id, done, total); });
    };
}

int TTransfers::start(std::unique_ptr<TTransferThread> thread, const QString& title, bool upload, Done done) {
    const int id = m_nextId++;
    // The cursor stays busy until the last transfer has ended; only where there is a screen to show it on.
    if (m_threads.empty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_busyCursor = true;
    }
    // The reference is taken before the pointer moves into the map, so the thread can still be
    // started afterwards.
    TTransferThread& t = *thread;
    m_threads.emplace(id, std::move(thread));
    emit started(id, title, upload);
    // title, upload and done are captured by value because they must still exist when ended runs,
    // after this call has returned.
    t.start([this, id, title, upload, done = std::move(done)](const TTransferResult& result) {
        protocol::runOnMain(this, [this, id, title, upload, result, done] { ended(id, title, upload, result, done); });
    });
    return id;
}

void TTransfers::ended(int id, const QString& title, bool upload, const TTransferResult& result, const Done& done) {
    // Erasing destroys the thread object, whose destructor stops and waits; the id is unknown from
    // here on.
    m_threads.erase(id);
    // The cursor is restored only when this was the last transfer and this object set it. Without
    // a GUI application it was never set.
    if (m_threads.empty() && m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    emit finished(id, title, upload, result);
    if (done)
        done(result);
}

} // namespace documents
