/*
 * Formats the export progress line. Seconds are turned into a fraction of a day for
 * recording::clockText.
 */
#include "export/ExportProgress.h"

#include "recording/PlaybackRules.h"

#include <QCoreApplication>

namespace exporting {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSettleSeconds = 0.5;

QString clock(double seconds) {
    return recording::clockText(0, seconds / kSecondsPerDay);
}

} // namespace

QString progressSummary(double fraction, double seconds, double elapsedSeconds) {
    QString text = QCoreApplication::translate("Messages", "%1 exported").arg(clock(seconds));
    if (elapsedSeconds > kSettleSeconds && fraction > 0) {
        text += QCoreApplication::translate("Messages", ", %1x real time").arg(seconds / elapsedSeconds, 0, 'f', 1);
        text +=
            QCoreApplication::translate("Messages", ", %1 left").arg(clock(elapsedSeconds * (1 - fraction) / fraction));
    }
    return text;
}

} // namespace exporting
