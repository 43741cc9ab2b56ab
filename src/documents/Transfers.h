#pragma once
// TTransfers: the transfers of a session. Starts upload and download threads, tells their progress and their
// end on the main thread, frees each one when it has ended, and shows the busy-arrow cursor while any runs.
// Destroying it ends the transfers still running. Main thread only.

#include "documents/TransferThreads.h"

#include <QObject>

#include <map>
#include <memory>

namespace documents {

class TTransfers : public QObject {
    Q_OBJECT
public:
    /// Runs on the main thread when a transfer has ended.
    using Done = std::function<void(const TTransferResult&)>;

    explicit TTransfers(QObject* parent = nullptr);
    ~TTransfers() override;

    /// Starts an upload (fire and forget when done is empty); returns its id.
    int upload(const TTransferEndpoint& endpoint, const TUploadRequest& request, Done done = {});
    int download(const TTransferEndpoint& endpoint, const TDownloadRequest& request, Done done = {});
    /// Transfers still running.
    int running() const { return static_cast<int>(m_threads.size()); }

signals:
    /// title: the file's name.
    void started(int id, const QString& title, bool upload);
    void progress(int id, qint64 done, qint64 total);
    void finished(int id, const QString& title, bool upload, const documents::TTransferResult& result);

private:
    int start(std::unique_ptr<TTransferThread> thread, const QString& title, bool upload, Done done);
    void ended(int id, const QString& title, bool upload, const TTransferResult& result, const Done& done);
    TProgressFn progressOf(int id);

    int m_nextId = 1;
    std::map<int, std::unique_ptr<TTransferThread>> m_threads;
    bool m_busyCursor = false;
};

} // namespace documents
