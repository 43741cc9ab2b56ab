#pragma once
// Recording links. TSessionURLReaderThread checks a recording's address (HEAD; when that does not answer 200, the
// lower-cased address), then fetches it into a ".tm7" file in the temporary folder and raises the recording
// source's available size as the bytes arrive, so playback starts while the rest is still coming. It connects
// directly: the proxy settings are not used for recordings.
//
// Threads: start() and attach() on the main thread; the transfer on a thread of its own, which posts its signals
// to the main thread. The destructor ends the transfer and waits for it.

#include "recording/RecordingSource.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace recording {

/// "AUR7URL://host:port/path" → "http://host:port/path": the scheme's 10 characters replaced.
QString recordingHttpUrl(const QString& link);

class TSessionURLReaderThread : public QObject {
    Q_OBJECT
public:
    /// The file goes into tempFolder as "tmp" + the local time as ddMMyyhhmmss + ".tm7".
    explicit TSessionURLReaderThread(QString tempFolder);
    ~TSessionURLReaderThread() override;

    /// Checks the address and, when one answers, creates the file and starts the transfer; checked() tells which.
    void start(const QString& url);
    const QString& url() const { return m_url; }
    /// The temporary file, once checked() named an address.
    QString fileName() const;
    /// The source that reads the file: from now on its available size follows the transfer.
    void attach(std::shared_ptr<TRecordingSource> source);
    /// The recording's EndOffset, once its header has been read: what progress counts towards.
    void setTotal(std::int64_t total);

signals:
    /// The address that answered 200, or empty when neither did.
    void checked(const QString& usableUrl);
    /// (total, bytes so far); total is 0 until setTotal().
    void progress(qint64 total, qint64 done);

private:
    void run();
    void report(std::int64_t done);

    const QString m_tempFolder;
    QString m_url;
    mutable std::mutex m_lock; ///< guards m_fileName, m_source, m_done and m_reportPosted
    QString m_fileName;
    std::shared_ptr<TRecordingSource> m_source;
    std::int64_t m_done = 0;
    bool m_reportPosted = false;
    std::atomic<std::int64_t> m_total{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace recording
