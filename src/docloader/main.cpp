// aulora-docloader [--export-folder DIR] [--pattern TEXT] [--host ADDRESS] [--port N] [--width W --height H]
//                  [--hand-off SETTINGS.ini] [--soffice PROGRAM] DOCUMENT
// Exit codes: 0 the pages are written and reported, 1 the document could not be turned into pages (the reason
// on standard error), 2 a bad command line.

#include "docloader/DocLoader.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("aulora-docloader"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns a document into page pictures for Aulora Live."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("export-folder"), QStringLiteral("Where the pages go."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption pattern(QStringLiteral("pattern"), QStringLiteral("Start of the page file names."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address of the notices."),
                                  QStringLiteral("ADDRESS"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port of the notices."), QStringLiteral("N"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Page width in pixels."),
                                   QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Page height in pixels."),
                                    QStringLiteral("H"));
    const QCommandLineOption handOff(QStringLiteral("hand-off"),
                                     QStringLiteral("Settings file holding the client's hand-off values."),
                                     QStringLiteral("INI"));
    const QCommandLineOption soffice(QStringLiteral("soffice"), QStringLiteral("The LibreOffice program."),
                                     QStringLiteral("PROGRAM"));
    parser.addOptions({folder, pattern, host, port, width, height, handOff, soffice});
    parser.addPositionalArgument(QStringLiteral("DOCUMENT"), QStringLiteral("The document to turn into pages."));
    // Handles --help here; an unknown or malformed option also ends the program inside this call,
    // before the checks below run.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "one document is needed\n");
        return 2;
    }

    docloader::TLoaderJob job;
    // The hand-off values are applied first so that every explicit option below overrides them.
    // For example, Port=27778 in the file together with --port 28000 gives 28000.
    if (parser.isSet(handOff)) {
        const docloader::THandOff h = docloader::readHandOff(parser.value(handOff));
        job.exportFolder = h.exportFolder;
        job.pattern = h.pattern;
        job.host = h.host;
        job.port = h.port;
    }
    // The check above guarantees exactly one positional argument.
    job.document = parser.positionalArguments().front();
    if (parser.isSet(folder))
        job.exportFolder = parser.value(folder);
    if (parser.isSet(pattern))
        job.pattern = parser.value(pattern);
    if (parser.isSet(host))
        job.host = parser.value(host);
    if (parser.isSet(soffice))
        job.soffice = parser.value(soffice);
    bool ok = true;
    if (parser.isSet(port)) {
        // Range checked before the cast: "70000" parses fine, but as a quint16 it would wrap to
        // 4464, so it is rejected. "0" is rejected as well.
        const uint p = parser.value(port).toUInt(&ok);
        if (!ok || p == 0 || p > 65535) {
            std::fprintf(stderr, "--port needs a number from 1 to 65535\n");
            return 2;
        }
        job.port = static_cast<quint16>(p);
    }
    // Giving only one of the two still enters here. The missing option's value is empty text, its
    // toInt fails, and the command line is refused, so both sizes must be given together.
    if (parser.isSet(width) || parser.isSet(height)) {
        bool okW = false, okH = false;
        job.pageSize = QSize(parser.value(width).toInt(&okW), parser.value(height).toInt(&okH));
        if (!okW || !okH || job.pageSize.width() < 1 || job.pageSize.height() < 1 ||
            job.pageSize.width() > docloader::kMaxPageSide || job.pageSize.height() > docloader::kMaxPageSide) {
            std::fprintf(stderr, "--width and --height need sizes from 1 to %d\n", docloader::kMaxPageSide);
            return 2;
        }
    }
    QString error;
    // runJob returns -1 with the reason in error; any other value is the number of pages written.
    const int pages = docloader::runJob(job, error);
    if (pages < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d pages\n", pages);
    return 0;
}
