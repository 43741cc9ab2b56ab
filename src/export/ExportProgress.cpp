#include "export/ExportProgress.h"

#include "recording/PlaybackRules.h"

namespace exporting {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSettleSeconds = 0.5;

QString clock(double seconds) {
    return recording::clockText(0, seconds / kSecondsPerDay);
}

} // namespace

QString progressSummary(double fraction, double seconds, double elapsedSeconds) {
    QString text = clock(seconds) + QStringLiteral(" exported");
    if (elapsedSeconds > kSettleSeconds && fraction > 0) {
        text += QStringLiteral(", %1x real time").arg(seconds / elapsedSeconds, 0, 'f', 1);
        text += QStringLiteral(", ") + clock(elapsedSeconds * (1 - fraction) / fraction) + QStringLiteral(" left");
    }
    return text;
}

} // namespace exporting
