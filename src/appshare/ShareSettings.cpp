/*
 * Turns the Share Screen dialog's choices into a session record. areaFromPreview scales a drag on
 * the preview to screen pixels. buildShareInfo picks the capture rectangle, frame size and pixel
 * format, or returns the text for a too-small area, and both round through roundEven.
 */
#include "appshare/ShareSettings.h"

#include <algorithm>
#include <cmath>

namespace appshare {

int roundEven(double v) {
    // std::nearbyint follows the current rounding mode; under the default mode 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

QRect areaFromPreview(const QPoint& from, const QPoint& to, const QSize& screen) {
    const double fx = double(screen.width()) / kPreviewSize.width();
    const double fy = double(screen.height()) / kPreviewSize.height();
    const int x1 = from.x(), x2 = to.x(), y1 = from.y(), y2 = to.y();
    // Min and abs take the corners in either order: on a 1280 by 960 screen both scales are 4, so
    // a drag from (170, 140) to (10, 20) gives x 40, y 80, width 640 and height 480.
    return QRect(roundEven(fx * std::min(x1, x2)), roundEven(fy * std::min(y1, y2)), roundEven(fx * std::abs(x2 - x1)),
                 roundEven(fy * std::abs(y2 - y1)));
}

std::variant<wire::ShareInfo, QString> buildShareInfo(const TShareChoice& choice, const QRect& screen,
                                                      const QRect& workArea, std::int32_t ownId,
                                                      const std::string& ownNameUtf8) {
    // A stored level outside 0 to 3 is clamped, so 7 picks the last entry and -1 the first.
    const TQualityLevel& level = kQualityLevels[std::size_t(std::clamp(choice.quality, 0, 3))];
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    QRect capture = screen;
    QSize basis = screen.size();
    if (choice.area) {
        capture = choice.areaRect;
        if (capture.width() < kMinimumArea || capture.height() < kMinimumArea)
            return QString::fromLatin1(kAreaTooSmall);
        capture.translate(screen.topLeft());
    } else if (!choice.showTaskbar) {
        capture = workArea;
        basis = workArea.size();
    }
    info.setShareType(choice.area ? wire::ShareInfo::Area : wire::ShareInfo::Desktop);
    info.setSharerId(ownId);
    info.setPixelFormat(level.pixelFormat);
    info.setCapture(capture.x(), capture.y(), capture.width(), capture.height());
    // basis is the whole screen for area shares and for desktop shares with the taskbar; at level
    // 0, with divisor 2.5, a 1920 by 1080 basis gives a 768 by 432 frame.
    info.setFrameSize(roundEven(basis.width() / level.scaleDivisor), roundEven(basis.height() / level.scaleDivisor));
    info.setShowCursor(choice.showCursor);
    info.setSharerName(ownNameUtf8);
    info.setTitle(choice.area ? "Part of Desktop" : "Desktop");
    return info;
}

} // namespace appshare
