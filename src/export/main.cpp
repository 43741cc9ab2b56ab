// aulora-export: turns a recording into a video file, without a display and faster than real time. A bar on
// standard error shows the position, the speed and the time left; Ctrl+C stops it and leaves no file. The player
// window runs it too (--progress-lines), reading its progress from standard output.

#include "export/ExportProgress.h"
#include "export/RecordingExporter.h"
#include "platform/TerminationSignals.h"
#include "platform/audio/FileAudio.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Records exported per turn of the event loop, so Ctrl+C and the progress get their turns.
constexpr int kRecordsPerTurn = 200;
// Progress is reported at most this often, checked after each slice.
constexpr int kProgressEveryMs = 250;
constexpr int kBarWidth = 30;

// "[#########.....]  45%  0:12:05 exported, 18.3x real time, 0:01:02 left"
QString progressBar(double fraction, double seconds, double elapsed) {
    // Example: fraction 0.45 gives 13 '#' and 17 '.', and the percentage 45 padded to three
    // characters.
    const int filled = int(fraction * kBarWidth);
    return u'[' + QString(filled, u'#') + QString(kBarWidth - filled, u'.') + QStringLiteral("] ") +
           QStringLiteral("%1%").arg(int(fraction * 100), 3) + QStringLiteral("  ") +
           exporting::progressSummary(fraction, seconds, elapsed);
}

std::optional<QSize> parseSize(const QString& text) {
    // Lower-cased so "1920X1080" parses too; anything but exactly two parts fails both numbers.
    // "1921x1080" fails on the odd width, "100x100" on the minimum.
    const QStringList parts = text.toLower().split(u'x');
    bool okW = false, okH = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
    // H.264 in 4:2:0 needs even sides.
    if (!okW || !okH || w < 160 || h < 120 || w > 3840 || h > 2160 || w % 2 || h % 2)
        return std::nullopt;
    return QSize(w, h);
}

} // namespace

int main(int argc, char** argv) {
    // Without a platform named, the offscreen one lets it run with no display; a value already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("aulora-export"));
    // No window ever opens, so the run ends only through the QGuiApplication::exit calls below.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns a recording into a video file (H.264 and AAC in MP4)."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Picture size (default 1280x720)."),
                                        QStringLiteral("WxH"), QStringLiteral("1280x720"));
    const QCommandLineOption fpsOption(QStringLiteral("fps"), QStringLiteral("Pictures a second (default 15)."),
                                       QStringLiteral("n"),
                                       QString::number(exporting::TRecordingExporter::kDefaultFramesPerSecond));
    const QCommandLineOption chaptersOption(QStringLiteral("chapters"),
                                            QStringLiteral("A chapter at each board shown."));
    const QCommandLineOption linesOption(QStringLiteral("progress-lines"),
                                         QStringLiteral("Progress as \"progress FRACTION SECONDS\" lines on standard "
                                                        "output instead of the bar."));
    parser.addOptions({sizeOption, fpsOption, chaptersOption, linesOption});
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The recording (.al7)."));
    parser.addPositionalArgument(QStringLiteral("video"), QStringLiteral("The video file to write (.mp4)."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    const auto size = parseSize(parser.value(sizeOption));
    bool fpsOk = false;
    const int fps = parser.value(fpsOption).toInt(&fpsOk);
    // Any bad argument shows the usage and exits with code 2; the extra line appears only when
    // both files were given, since then the size or the rate is at fault.
    if (files.size() != 2 || !size || !fpsOk || fps < 1 || fps > 60) {
        if (files.size() == 2)
            err << "aulora-export: the size must be even sides of 160x120 to 3840x2160, the frame rate 1 to 60"
                << Qt::endl;
        parser.showHelp(2);
    }

    exporting::TMediaWriter::quietLibraryLogs();
    // Sounds the room would make on its own (beeps, joins) stay out of the video.
    platform::setAudioBackend(platform::makeFileAudioBackend());

    exporting::TExportOptions options;
    options.media.size = *size;
    options.media.framesPerSecond = fps;
    options.chapters = parser.isSet(chaptersOption);
    exporting::TRecordingExporter exporter(files[0], files[1], options);
    // A recording that cannot be opened or a file that cannot be started exits with code 1 before
    // any event loop runs.
    if (!exporter.start()) {
        err << "aulora-export: " << exporter.error() << Qt::endl;
        return 1;
    }

    const bool lines = parser.isSet(linesOption);
    QTextStream out(stdout);
    QElapsedTimer elapsed, shown;
    elapsed.start();
    shown.start();
    // In lines mode each report is one "progress" line, flushed by endl so the reading window sees
    // it at once; otherwise the carriage return redraws the bar in place and only the last report
    // ends the line.
    auto report = [&](bool last) {
        if (lines) {
            out << "progress " << exporter.fraction() << ' ' << exporter.seconds() << Qt::endl;
            return;
        }
        err << '\r' << progressBar(exporter.fraction(), exporter.seconds(), elapsed.elapsed() / 1000.0);
        if (last)
            err << '\n';
        err.flush();
    };

    int exitCode = 0;
    // With interval 0 the timer fires whenever the event loop is free, so each turn exports one
    // slice and returns, letting the termination signal and the reports in between.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, &app, [&] {
        const auto state = exporter.run(kRecordsPerTurn);
        if (state == exporting::TRecordingExporter::TState::Running) {
            if (shown.elapsed() >= kProgressEveryMs) {
                report(false);
                shown.restart();
            }
            return;
        }
        // Stopped first so no further slice runs on a finished or failed exporter.
        pump.stop();
        report(true);
        if (state == exporting::TRecordingExporter::TState::Failed) {
            err << "aulora-export: " << exporter.error() << Qt::endl;
            exitCode = 1;
        } else {
            // A cut recording still counts as success: the warning is printed and the exit code
            // stays 0.
            if (!exporter.warning().isEmpty())
                err << "aulora-export: " << exporter.warning() << Qt::endl;
            err << "aulora-export: wrote " << files[1] << " (" << exporting::progressSummary(0, exporter.seconds(), 0)
                << ")" << Qt::endl;
        }
        QGuiApplication::exit(exitCode);
    });
    platform::onTerminationSignal(&app, [&] {
        pump.stop();
        err << "\naulora-export: interrupted; no video file was written" << Qt::endl;
        // The message holds because the exporter's destructor, run as main returns, removes the
        // unfinished file; 130 is the usual exit code after an interrupt.
        QGuiApplication::exit(130);
    });
    pump.start(0);
    // Returns the code passed to QGuiApplication::exit: 0, 1 or 130.
    return app.exec();
}
