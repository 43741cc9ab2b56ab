#include "platform/LoaderPrinter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

constexpr int kToolTimeoutMs = 10000;
// The user types the administrator password here, so the install may take a while.
constexpr int kInstallTimeoutMs = 300000;

// Runs a tool and returns its exit code, or -1 when it could not be run in time.
int run(const QString& program, const QStringList& args, int timeoutMs, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(kToolTimeoutMs))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Installs the backend where CUPS looks for backends and adds the queue. Root only runs it; the paths come as
// arguments, never spliced into the script.
const char* const kInstallScript = R"(set -e
backend_dir=/usr/lib/cups/backend
sed "s|@AULORA_DOCLOADER@|$2|" "$1" > "$backend_dir/aulora-docloader.new"
chmod 0700 "$backend_dir/aulora-docloader.new"
mv "$backend_dir/aulora-docloader.new" "$backend_dir/aulora-docloader"
lpadmin -p "$3" -D "$4" -E -v aulora-docloader:/
)";

} // namespace

LoaderPrinterStatus loaderPrinterStatus() {
    LoaderPrinterStatus s;
    if (QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty())
        return s;
    s.printService = run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, kToolTimeoutMs) == 0;
    s.installed = s.printService &&
                  run(QStringLiteral("lpstat"), {QStringLiteral("-v"), kLoaderPrinterQueue}, kToolTimeoutMs) == 0;
    return s;
}

bool installLoaderPrinter(const QString& backendScript, const QString& loaderProgram, QString& error) {
    if (!QFileInfo(backendScript).isFile() || !QFileInfo(loaderProgram).isExecutable()) {
        error = QStringLiteral("The document loader is not installed beside Aulora Live.");
        return false;
    }
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        error = QStringLiteral("Administrator rights cannot be asked for here (pkexec is missing).");
        return false;
    }
    QString output;
    const int code = run(pkexec,
                         {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromLatin1(kInstallScript),
                          QStringLiteral("aulora-install"), QFileInfo(backendScript).absoluteFilePath(),
                          QFileInfo(loaderProgram).absoluteFilePath(), kLoaderPrinterQueue, kLoaderPrinterDescription},
                         kInstallTimeoutMs, &output);
    if (code != 0) {
        error = output.isEmpty() ? QStringLiteral("The printer could not be installed.") : output;
        return false;
    }
    return true;
}

} // namespace platform
