/*
 * Fetches a recording from its link into a temporary file on a thread of its own and keeps a
 * recording source's available size in step with the bytes written. run() checks the address,
 * creates the file and posts checked() to the main thread. It then streams into the file, calling
 * report() at each progress step. report() updates the attached source at once and merges progress
 * signals, so at most one is queued on the main thread. attach() hands over the source that reads
 * the file and brings it up to the bytes already written.
 */
#include "recording/SessionLink.h"

#include "net/HttpClient.h"
#include "protocol/MainThreadGate.h"

#include <QDateTime>
#include <QDir>

#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

const QString kLinkScheme = QStringLiteral("AUR7URL://");
constexpr long kHttpOk = 200;

} // namespace

QString recordingHttpUrl(const QString& link) {
    return QStringLiteral("http://") + link.mid(kLinkScheme.size());
}

TSessionURLReaderThread::TSessionURLReaderThread(QString tempFolder) : m_tempFolder(std::move(tempFolder)) {}

TSessionURLReaderThread::~TSessionURLReaderThread() {
    m_stop = true;
    // Setting m_stop makes the stream callback return false; joinable() covers an object whose
    // start() was never called.
    if (m_thread.joinable())
        m_thread.join();
}

void TSessionURLReaderThread::start(const QString& url) {
    m_url = url;
    m_thread = std::thread([this] { run(); });
}

QString TSessionURLReaderThread::fileName() const {
    std::lock_guard lock(m_lock);
    return m_fileName;
}

void TSessionURLReaderThread::attach(std::shared_ptr<TRecordingSource> source) {
    std::lock_guard lock(m_lock);
    m_source = std::move(source);
    // A source attached after bytes have arrived starts at m_done; report() takes the same lock,
    // so no count falls between the two.
    m_source->setAvailable(m_done);
}

void TSessionURLReaderThread::setTotal(std::int64_t total) {
    m_total = total;
    report(-1);
}

void TSessionURLReaderThread::run() {
    std::string usable = m_url.toStdString();
    // The fallback lower-cases the whole address, path included.
    if (net::httpHeadStatus(usable) != kHttpOk) {
        usable = m_url.toLower().toStdString();
        if (net::httpHeadStatus(usable) != kHttpOk)
            usable.clear();
    }
    int fd = -1;
    if (!usable.empty()) {
        const QString name = QDir(m_tempFolder)
                                 .filePath(QStringLiteral("tmp") +
                                           QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyhhmmss")) +
                                           QStringLiteral(".tm7"));
        fd = ::open(name.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            usable.clear();
        // Stored under the lock because fileName() reads it from the main thread.
        std::lock_guard lock(m_lock);
        m_fileName = name;
    }
    const QString answer = QString::fromStdString(usable);
    // checked() is posted before any byte is fetched; its answer is empty when neither address
    // answered or the file could not be created.
    protocol::runOnMain(this, [this, answer] { emit checked(answer); });
    if (fd < 0)
        return;
    report(0);
    // Errors end the transfer silently: playback then stays in "Buffering" over what has arrived.
    net::httpStream(usable, fd, [this](std::int64_t written) {
        report(written);
        // The callback returns false once the destructor has set m_stop.
        return !m_stop;
    });
    ::close(fd);
}

// Any thread. written < 0 only repeats the last count (the total became known).
void TSessionURLReaderThread::report(std::int64_t written) {
    std::lock_guard lock(m_lock);
    if (written >= 0) {
        m_done = written;
        if (m_source)
            m_source->setAvailable(written);
    }
    // Counts that arrive while a report is queued are merged into it: writes reaching 1000, 2000
    // and 3000 before the main thread runs give one progress(total, 3000).
    if (m_reportPosted)
        return;
    m_reportPosted = true;
    protocol::runOnMain(this, [this] {
        std::int64_t done;
        {
            std::lock_guard lock(m_lock);
            done = m_done;
            // The flag is cleared under the lock together with the read, so the next report()
            // queues a fresh signal.
            m_reportPosted = false;
        }
        // m_total is atomic because setTotal() writes it on the main thread while report() may run
        // on the transfer thread.
        emit progress(m_total, done);
    });
}

} // namespace recording
