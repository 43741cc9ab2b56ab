#pragma once
// TPrintExport: one uploader window's way from a document to a stored presentation. The document loader
// (aulora-docloader, or in advanced mode the "Aulora Live Document Loader" printer the user prints to) writes
// each page as a picture into the export folder and sends a print notice over UDP to 127.0.0.1:27777; when the
// job has finished, the pages go up as page items and the index file as the presentation item
// (TPresentationSender).
//
// Any local program can send datagrams to that port: a page notice counts only when it names a picture file
// inside this export's folder, and notices outside an export are dropped. Main thread only; the listener's
// datagrams are read on the main thread as they arrive.

#include "documents/PresentationSender.h"
#include "net/Udp.h"

#include <QObject>
#include <QProcess>
#include <QSize>

#include <memory>

class QSocketNotifier;

namespace documents {

/// The uploader window's slide-size row: when set, pages are made at this size.
struct TSlideSize {
    bool set = false;
    int width = 800;
    int height = 600;
};

class TPrintExport : public QObject {
    Q_OBJECT
public:
    struct Options {
        /// Where the notices are listened for (0: a free port, which the loader is told).
        quint16 noticePort = 27777;
        /// The document loader; by default the one beside the program.
        QString loaderProgram;
    };

    TPrintExport(TDocuments& documents, QString tag, Options options, QObject* parent = nullptr);
    ~TPrintExport() override;

    /// StartPrintExport: prepares the export folder, the key and the listener, then has the document turned into
    /// pages (advanced: opens it with its program for the user to print). False when it could not start (the
    /// user has been told why).
    bool Start(const QString& document, bool advanced, TSlideSize size = {});
    /// One datagram from the listener.
    void handleNotice(std::span<const std::uint8_t> datagram);
    /// Window message 1025: the job has finished; asks above 10 pages, then uploads.
    void UploadPages();

    bool listening() const { return m_listener.bound(); }
    quint16 noticePort() const { return m_listener.port(); }
    const QString& exportFolder() const { return m_exportFolder; }
    const QString& key() const { return m_key; }
    int pageCount() const { return int(m_pages.size()); }
    const QStringList& pages() const { return m_pages; }
    bool running() const { return m_state != State::Idle; }

    /// The question before more than 10 pages go up; true continues. The program asks the user.
    std::function<bool(int pages)> confirmManyPages;

signals:
    void statusChanged(const QString& text);
    void progressChanged(int value, int maximum);
    /// The window's buttons: all disabled while an export runs, except "Close" while waiting for a print job.
    void buttonsChanged(bool close, bool upload, bool advancedUpload);
    /// A notice arrived: the window comes to the front.
    void activated();
    /// The export has ended after its pages went up (or failed to): the window closes.
    void finished(bool stored);

private:
    enum class State { Idle, Converting, Uploading };

    bool prepareFolder();
    bool listen();
    void writeHandOff();
    bool startLoader(const QString& document, TSlideSize size);
    void onLoaderFinished(int exitCode, QProcess::ExitStatus status);
    /// The path a page notice names, when it is a picture file inside this export's folder.
    std::optional<QString> acceptedPage(const wire::PrintNotice& notice) const;
    void jobFinished();
    void fail(const QString& text);
    void setBusyCursor(bool on);

    TDocuments& m_documents;
    protocol::TDM& m_tdm;
    const QString m_tag;
    const Options m_options;
    net::UdpReceiver m_listener;
    QSocketNotifier* m_notifier = nullptr;
    QProcess* m_loader = nullptr;
    std::unique_ptr<TPresentationSender> m_sender;
    State m_state = State::Idle;
    QString m_document;
    QString m_exportFolder;
    QString m_indexFile;
    QString m_key;
    QStringList m_pages;
    bool m_busyCursor = false;
};

} // namespace documents
