/*
 * Plain arithmetic for the player window; nothing here touches a widget.
 */
#include "recording/PlayerDisplay.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace recording {

namespace {

QString percentText(double percent) {
    return QString::number(std::clamp(percent, 0.0, 100.0), 'f', 2) + u'%';
}

} // namespace

QString playerCaption(std::int64_t total, std::int64_t done) {
    // 1,536,000 of 3,072,000 bytes reads 1500 KB of 3000 KB; integer division drops
    // part-kilobytes.
    if (done == total)
        return QCoreApplication::translate("Messages", "Aulora Live Player - Downloaded");
    return QCoreApplication::translate("Messages", "Aulora Live Player - Downloading %1 KB of %2 KB")
        .arg(done / 1024)
        .arg(total / 1024);
}

std::optional<int> downloadPercent(std::int64_t total, std::int64_t done) {
    if (total > 0 && done > 0)
        return static_cast<int>(std::lround(std::min(1.0, double(done) / double(total)) * 100.0));
    if (done == total)
        return 100;
    if (done == 0 && total > 0)
        return 0;
    return std::nullopt;
}

QString progressText(std::uint32_t index, std::uint32_t count) {
    return percentText(count ? double(index) / double(count) * 100.0 : 0.0);
}

int clampSlider(int left, int barWidth, int sliderWidth) {
    // When the bar is too narrow for the slider, the lower bound 2 wins over the upper one.
    return std::max(2, std::min(left, barWidth - sliderWidth - 1));
}

int sliderLeft(std::uint32_t index, std::uint32_t count, int barWidth, int sliderWidth) {
    const double left = count && barWidth > 0 ? double(index) / (double(count) / barWidth) : 0.0;
    // Record 500 of 1000 on a 400-pixel bar gives 200 (with a 10-pixel slider, well inside 2 …
    // 389).
    return clampSlider(static_cast<int>(std::lround(left)), barWidth, sliderWidth);
}

std::uint32_t seekTarget(int x, std::uint32_t count, int barWidth) {
    if (barWidth <= 0 || x <= 0)
        return 0;
    // x 200 on that bar gives 500; an x past the bar's end is held at count.
    const double target = double(count) / barWidth * x;
    return static_cast<std::uint32_t>(std::min<double>(count, std::lround(target)));
}

QString dragHint(int left, int barWidth) {
    return percentText(barWidth > 0 ? double(left) / barWidth * 100.0 : 0.0);
}

} // namespace recording
