/*
 * Runs a private Xvfb on the first free display number from 150 to 249 and stops it on
 * destruction. The constructor sets the display only once a server is up, so ok() stays false if
 * none starts.
 */
#include "PrivateXServer.h"

#include "support/SessionClient.h"

#include <QFile>
#include <QStandardPaths>

namespace sharetest {

PrivateXServer::PrivateXServer(int width, int height) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // A number whose socket or lock file exists is in use and is skipped.
    for (int n = 150; n < 250; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        const QString display = QStringLiteral(":%1").arg(n);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        // The wait ends when the socket appears or Xvfb exits. The number counts only if the
        // process is still running.
        if (testing_support::waitUntil(
                [&] { return QFile::exists(socket) || m_process.state() == QProcess::NotRunning; }) &&
            m_process.state() == QProcess::Running) {
            m_display = display;
            return;
        }
        // Another server took the number between the check and the start: try the next one.
        m_process.kill();
        m_process.waitForFinished();
    }
}

PrivateXServer::~PrivateXServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Xvfb gets five seconds to exit after terminate before it is killed.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace sharetest
