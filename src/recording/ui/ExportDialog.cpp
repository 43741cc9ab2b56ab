/*
 * Runs the video exporter as a child QProcess and mirrors it in a small dialog. start() launches
 * the exporter with --progress-lines, and each progress line on its standard output moves the bar
 * and rewrites the status. When the process finishes, or fails to start, ended() collects the
 * exporter's prefixed messages from standard error, picks the final status and turns Cancel into
 * Close. reject() while the process runs only terminates it and marks it cancelled, so ended()
 * later reports a cancellation. The destructor stops a running exporter and waits for it.
 */
#include "recording/ui/ExportDialog.h"

#include "export/ExportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace recording::ui {

namespace {

// The bar runs from 0 to 1000 so that a fraction maps to a step. For example, 0.4567 becomes 456.
constexpr int kBarSteps = 1000;
constexpr int kDialogWidth = 420;

} // namespace

TExportDialog::TExportDialog(QString recording, QString video, QWidget* parent, QString program)
    : QDialog(parent), m_recording(std::move(recording)), m_video(std::move(video)),
      m_program(program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/aulora-export")
                                  : std::move(program)) {
    setObjectName(QStringLiteral("dlgExportVideo"));
    setWindowTitle(tr("Export to Video"));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(
        tr("Exporting the recording to %1").arg(QDir::toNativeSeparators(QFileInfo(m_video).fileName())), this);
    file->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kBarSteps);
    m_status = new QLabel(tr("Starting..."), this);
    m_status->setObjectName(QStringLiteral("exportStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_button = new QPushButton(tr("Cancel"), this);
    layout->addWidget(file);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addWidget(m_button, 0, Qt::AlignRight);
    setMinimumWidth(kDialogWidth);
    connect(m_button, &QPushButton::clicked, this, &TExportDialog::reject);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TExportDialog::readProgress);
    connect(&m_process, &QProcess::finished, this, &TExportDialog::ended);
    // Qt emits no finished signal for a process that never started, so FailedToStart is routed to
    // ended by hand. With no messages from the exporter, that case ends in the "could not run"
    // text with Qt's error string.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-1, QProcess::CrashExit);
    });
}

TExportDialog::~TExportDialog() {
    if (running()) {
        // SIGTERM: the exporter removes its unfinished file on the way out.
        m_process.terminate();
        // This blocks until the exporter exits or Qt's default wait of 30 seconds passes.
        m_process.waitForFinished();
    }
}

QString TExportDialog::suggestedName(const QString& recording, const QString& link) {
    if (!link.isEmpty()) {
        // Only the last suffix of the link path's file name is dropped. For example,
        // "/files/week.2.rec" gives "week.2", which becomes "week.2.mp4" in the videos folder, or
        // in the home folder when there is none.
        const QString name = QFileInfo(QUrl(link).path()).completeBaseName();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        return QDir(folder.isEmpty() ? QDir::homePath() : folder)
            .filePath((name.isEmpty() ? QStringLiteral("recording") : name) + QStringLiteral(".mp4"));
    }
    const QFileInfo info(recording);
    // A local recording gets its video beside it under the same base name.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".mp4"));
}

void TExportDialog::start() {
    m_elapsed.start();
    // The exporter takes the recording and the video path as positional arguments after the flag.
    m_process.start(m_program, {QStringLiteral("--progress-lines"), m_recording, m_video});
}

QString TExportDialog::statusText() const {
    return m_status->text();
}

// "progress FRACTION SECONDS", one line per report.
void TExportDialog::readProgress() {
    while (m_process.canReadLine()) {
        // Lines that are not exactly three words led by "progress" are skipped, so other output
        // cannot move the bar.
        const QStringList f = QString::fromUtf8(m_process.readLine()).split(u' ', Qt::SkipEmptyParts);
        if (f.size() != 3 || f[0] != u"progress")
            continue;
        // A value that does not parse reads as 0, and out-of-range values are held to 0 through 1.
        const double fraction = std::clamp(f[1].toDouble(), 0.0, 1.0);
        m_bar->setValue(int(fraction * kBarSteps));
        // The exporter's seconds come from f[2], and the wall time since start() is converted from
        // milliseconds.
        m_status->setText(exporting::progressSummary(fraction, f[2].toDouble(), m_elapsed.elapsed() / 1000.0));
    }
}

void TExportDialog::ended(int exitCode, QProcess::ExitStatus status) {
    m_button->setText(tr("Close"));
    // Every connection from the button to this dialog is removed, so the click no longer reaches
    // reject(); from here on it accepts.
    disconnect(m_button, nullptr, this, nullptr);
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
    // Its messages are lines starting with the program's name; the last ones say how it ended.
    QStringList said;
    for (const QString& line : QString::fromUtf8(m_process.readAllStandardError()).split(u'\n'))
        if (line.startsWith(QStringLiteral("aulora-export: ")))
            said << line.mid(15);
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    if (ok) {
        m_bar->setValue(kBarSteps);
        // "wrote" lines are dropped because the first status line already names the video.
        said.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("wrote ")); });
        m_status->setText(
            (QStringList{tr("The video is ready: ") + QDir::toNativeSeparators(m_video)} + said).join(u'\n'));
    } else if (m_cancelled) {
        m_status->setText(tr("The export was cancelled; no video was written."));
    } else if (status == QProcess::CrashExit && said.isEmpty()) {
        m_status->setText(tr("The export could not run (%1).").arg(m_process.errorString()));
    } else {
        m_status->setText(tr("No video was written: ") + said.join(u'\n'));
    }
    // exported fires on every outcome, including a cancellation, with ok true only for a clean
    // zero exit.
    emit exported(ok);
}

// Cancel and Escape both arrive here. While the exporter runs, the dialog stays open and waits for
// ended() to report; afterwards, the dialog closes.
void TExportDialog::reject() {
    if (running()) {
        m_cancelled = true;
        m_status->setText(tr("Cancelling..."));
        m_process.terminate();
        return;
    }
    QDialog::reject();
}

} // namespace recording::ui
