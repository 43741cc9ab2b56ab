#pragma once
// aulora-docloader: turns a document into page pictures for a presentation. A PDF is rendered page by page, a
// picture is one page, and anything else LibreOffice opens (slides, text documents, spreadsheets, web pages) is
// first converted to PDF by a headless LibreOffice with a profile folder of its own. Each page is written as a
// JPEG into the export folder ("Slide_1.jpg", ...) and reported to the client with a print notice over UDP; the
// end of the job too. Runs as a process of its own, one job per run.

#include "docloader/HandOff.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace docloader {

struct TLoaderJob {
    QString document;
    /// Where the pages go; must exist.
    QString exportFolder;
    /// Start of every page file's name; a pattern that would leave the folder is replaced by the default.
    QString pattern = kDefaultPattern;
    QString host = kDefaultHost;
    quint16 port = kDefaultPort;
    /// Each page is fitted into this size keeping its proportions; an empty size keeps the page's own size
    /// (96 pixels per inch for documents).
    QSize pageSize;
    /// The LibreOffice program.
    QString soffice = QStringLiteral("soffice");
    int conversionTimeoutMs = 180000;
    /// Pages beyond this are left out.
    int maxPages = 500;
};

/// How a document becomes pages.
enum class TSourceKind { Pdf, Picture, Office };
TSourceKind sourceKind(const QString& path);

/// Side length no page picture exceeds, whatever size a document claims.
inline constexpr int kMaxPageSide = 4096;
/// Pixels per inch of a page without a chosen size.
inline constexpr double kDefaultDpi = 96.0;
inline constexpr int kJpegQuality = 85;

/// The size a page of the given size takes: fitted into `box` keeping proportions when box is not empty, and
/// never above kMaxPageSide on either side.
QSize pageSizeFor(QSizeF natural, QSize box);

/// Converts a document to PDF in workFolder with LibreOffice; the PDF's path, or an empty text and why.
QString convertToPdf(const QString& document, const QString& soffice, const QString& workFolder, int timeoutMs,
                     QString& error);

/// Runs the job: notices "job started", each page written (its number and path) and "job finished". Returns the
/// number of pages written, or -1 with the reason in error (no "job finished" is sent then).
int runJob(const TLoaderJob& job, QString& error);

} // namespace docloader
