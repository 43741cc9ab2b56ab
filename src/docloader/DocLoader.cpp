/*
 * Turns one document into numbered JPEG page pictures in an export folder and reports progress in
 * UDP datagrams. runJob checks the job, sends JobStarted and chooses a route by file suffix. PDFs
 * are rendered with Poppler, pictures are read once, and other files are first converted to PDF by
 * a headless LibreOffice in a temporary folder. Each written page sends PageWritten with its
 * number and absolute path. Success sends JobFinished with the page count. Each step returns a
 * count, or -1 with a message in error.
 */
#include "docloader/DocLoader.h"

#include "net/Udp.h"
#include "wire/DocumentRecords.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace docloader {

namespace {

// Compared with the lower-cased suffix. Any suffix that is neither pdf nor listed here goes to the
// office conversion.
const char* const kPictureSuffixes[] = {"jpg", "jpeg", "png", "bmp", "gif", "tif", "tiff", "webp"};

// Sends PrintNotice datagrams to the job's host and port, which are copied once when the object is
// built.
class TNotices {
public:
    TNotices(const TLoaderJob& job) : m_host(job.host.toStdString()), m_port(job.port) {}
    void send(std::int32_t kind, std::int32_t value, const QString& path = {}) const {
        wire::PrintNotice n;
        n.setKind(kind);
        n.setValue(value);
        // The path is sent in file-name encoding; it is empty when the notice has none.
        n.setPath(QFile::encodeName(path).toStdString());
        net::sendDatagram(m_host, m_port, n.raw());
    }

private:
    std::string m_host;
    std::uint16_t m_port;
};

// Writes one page picture on white (a transparent picture must not turn black) and reports it.
bool writePage(const QImage& page, const TLoaderJob& job, int number, const TNotices& notices, QString& error) {
    QImage flat(page.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, page);
    }
    // Example: pattern "page" and number 3 give page3.jpg in the export folder.
    const QString path =
        QDir(job.exportFolder).filePath(job.pattern + QString::number(number) + QStringLiteral(".jpg"));
    if (!flat.save(path, "JPEG", kJpegQuality)) {
        error = QStringLiteral("The page picture could not be written: ") + path;
        return false;
    }
    notices.send(wire::PrintNotice::PageWritten, number, QFileInfo(path).absoluteFilePath());
    return true;
}

int renderPdf(const QString& pdf, const TLoaderJob& job, const TNotices& notices, QString& error) {
    // A document that cannot be loaded and a locked one are both reported as unreadable.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(QFile::encodeName(pdf).toStdString()));
    if (!doc || doc->is_locked()) {
        error = QStringLiteral("The document could not be read (damaged, or protected by a password).");
        return -1;
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    // At most maxPages pages are rendered, counted from the first.
    const int pages = std::min(doc->pages(), job.maxPages);
    int written = 0;
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        const poppler::rectf box = page->page_rect();
        // Points are 1/72 inch; the size is chosen in pixels at the default resolution, then fitted.
        const QSizeF natural(box.width() * kDefaultDpi / 72.0, box.height() * kDefaultDpi / 72.0);
        const QSize size = pageSizeFor(natural, job.pageSize);
        if (size.isEmpty())
            continue;
        // The resolution per axis makes the render come out at the fitted size; for example, a
        // 612-point-wide page fitted to 1224 pixels renders at 144 dpi. The max with 1 avoids
        // dividing by a zero page size.
        const double xDpi = size.width() * 72.0 / std::max(box.width(), 1.0);
        const double yDpi = size.height() * 72.0 / std::max(box.height(), 1.0);
        const poppler::image rendered = renderer.render_page(page.get(), xDpi, yDpi);
        if (!rendered.is_valid())
            continue;
        // The QImage wraps Poppler's buffer without copying. It is used only while rendered lives,
        // and writePage paints it into a picture of its own.
        const QImage picture(reinterpret_cast<const uchar*>(rendered.const_data()), rendered.width(), rendered.height(),
                             rendered.bytes_per_row(), QImage::Format_ARGB32);
        // Pages are numbered as they are written: a page that cannot be rendered leaves no gap.
        if (!writePage(picture, job, ++written, notices, error))
            return -1;
    }
    // The result can be 0 when no page renders, and that still counts as success.
    return written;
}

int renderPicture(const QString& path, const TLoaderJob& job, const TNotices& notices, QString& error) {
    QImageReader reader(path);
    // Orientation metadata is applied when the picture is read.
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // An unreadable size gives an empty target, so the picture is then read at its natural size.
    const QSize size = pageSizeFor(natural.isValid() ? QSizeF(natural) : QSizeF(), job.pageSize);
    if (!size.isEmpty() && size != natural)
        reader.setScaledSize(size);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        error = QStringLiteral("The picture could not be read: ") + reader.errorString();
        return -1;
    }
    // A picture always becomes page 1.
    return writePage(picture, job, 1, notices, error) ? 1 : -1;
}

} // namespace

TSourceKind sourceKind(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return TSourceKind::Pdf;
    for (const char* s : kPictureSuffixes)
        if (suffix == QLatin1String(s))
            return TSourceKind::Picture;
    return TSourceKind::Office;
}

// Scales natural into box, up or down, keeping the aspect ratio; an empty box keeps the natural
// size. It then caps both sides at kMaxPageSide and rounds, never below 1 pixel. Example: 800x600
// into 400x400 gives 400x300. An empty natural size gives an empty result, which callers skip.
QSize pageSizeFor(QSizeF natural, QSize box) {
    if (natural.isEmpty())
        return {};
    QSizeF size = natural;
    if (!box.isEmpty())
        size = natural.scaled(QSizeF(box), Qt::KeepAspectRatio);
    if (size.width() > kMaxPageSide || size.height() > kMaxPageSide)
        size = size.scaled(QSizeF(kMaxPageSide, kMaxPageSide), Qt::KeepAspectRatio);
    return QSize(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
}

QString convertToPdf(const QString& document, const QString& soffice, const QString& workFolder, int timeoutMs,
                     QString& error) {
    const QDir work(workFolder);
    // Two conversions sharing a profile fail silently: every run has a profile of its own.
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const QString out = work.filePath(QStringLiteral("out"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The profile and the output folder both lie in the work folder, which the caller removes
    // afterwards.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                      QStringLiteral("--invisible"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                      QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out,
                      QFileInfo(document).absoluteFilePath()});
    // 10 s to start; a missing or wrong program path fails here.
    if (!p.waitForStarted(10000)) {
        error = QStringLiteral("LibreOffice could not be started (") + soffice + QStringLiteral(").");
        return {};
    }
    // On timeout the process is killed and given 5 s to end before the failure is reported.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        error = QStringLiteral("LibreOffice took too long to convert the document.");
        return {};
    }
    // It exits with 0 even when it could not load the document: only the output file tells.
    const QString pdf = QDir(out).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    if (!QFileInfo(pdf).isFile()) {
        // The merged program output, trimmed to 500 characters, goes into the message.
        error = QStringLiteral("LibreOffice could not open the document: ") +
                QString::fromLocal8Bit(p.readAll()).trimmed().left(500);
        return {};
    }
    return pdf;
}

int runJob(const TLoaderJob& given, QString& error) {
    TLoaderJob job = given;
    // A pattern with a slash or ".." could name a file outside the export folder, so
    // kDefaultPattern is used instead.
    if (job.pattern.isEmpty() || job.pattern.contains(u'/') || job.pattern.contains(QLatin1String("..")))
        job.pattern = kDefaultPattern;
    if (!QFileInfo(job.document).isFile()) {
        error = QStringLiteral("The document does not exist: ") + job.document;
        return -1;
    }
    if (!QFileInfo(job.exportFolder).isDir()) {
        error = QStringLiteral("The export folder does not exist: ") + job.exportFolder;
        return -1;
    }
    // JobStarted goes out only after both checks pass, so a job that fails a check sends no
    // notice.
    const TNotices notices(job);
    notices.send(wire::PrintNotice::JobStarted, 0, job.document);
    int pages = -1;
    switch (sourceKind(job.document)) {
    case TSourceKind::Pdf:
        pages = renderPdf(job.document, job, notices, error);
        break;
    case TSourceKind::Picture:
        pages = renderPicture(job.document, job, notices, error);
        break;
    case TSourceKind::Office: {
        // The temporary folder, with the converted PDF, is removed when this block ends, after
        // rendering.
        QTemporaryDir work;
        if (!work.isValid()) {
            error = QStringLiteral("No temporary folder for the conversion.");
            return -1;
        }
        const QString pdf = convertToPdf(job.document, job.soffice, work.path(), job.conversionTimeoutMs, error);
        if (!pdf.isEmpty())
            pages = renderPdf(pdf, job, notices, error);
        break;
    }
    }
    // JobFinished is sent only on success, with 0 when no page was written.
    if (pages >= 0)
        notices.send(wire::PrintNotice::JobFinished, pages);
    return pages;
}

} // namespace docloader
