#pragma once
// What the "Share Screen" dialog decides, as data: the quality levels, and the ShareInfo that Start builds
// from the dialog's choices and the screen. Pure functions, so the arithmetic is tested without windows.

#include "wire/ShareRecords.h"

#include <QRect>
#include <QString>

#include <array>
#include <variant>

namespace appshare {

struct TQualityLevel {
    const char* caption;
    std::uint8_t pixelFormat;
    double scaleDivisor;
};

/// The dialog's list, by the value stored as "AppShare_QualityLevel". Captions are shown through
/// ui::translatedMessage.
inline constexpr std::array<TQualityLevel, 4> kQualityLevels = {{
    {QT_TRANSLATE_NOOP("Messages", "Low Quality"), wire::kPixels24, 2.5},
    {QT_TRANSLATE_NOOP("Messages", "Average Quality (Default)"), wire::kPixels8, 1.0},
    {QT_TRANSLATE_NOOP("Messages", "Higher Quality"), wire::kPixels16, 1.0},
    {QT_TRANSLATE_NOOP("Messages", "Highest Quality"), wire::kPixels24, 1.0},
}};
inline constexpr int kDefaultQuality = 1;

/// The size of the dialog's preview; area selections are made in its coordinates.
inline constexpr QSize kPreviewSize(320, 240);
/// Narrower or lower selections are discarded (preview pixels) or refused (screen pixels).
inline constexpr int kMinimumArea = 20;

inline constexpr const char* kAreaTooSmall = QT_TRANSLATE_NOOP(
    "Messages", "Area too small! Please click and drag over the preview image \r\nto select a part of your desktop.");

/// The dialog's choices when Start is pressed.
struct TShareChoice {
    bool area = false;       ///< "Share Screen Area" instead of "Share Desktop"
    bool showTaskbar = true; ///< desktop only: off shares the work area
    bool showCursor = true;
    bool translucent = false;
    bool border = true; ///< area only: the corner marks around the area
    int quality = kDefaultQuality;
    /// The area to share, in screen pixels (area shares): what the drag on the preview names.
    QRect areaRect;
};

/// Round to the nearest integer, halves to the even neighbour: how this subsystem rounds everywhere.
int roundEven(double v);

/// The capture rectangle in screen pixels that a drag on the preview names, its corners in any order.
QRect areaFromPreview(const QPoint& from, const QPoint& to, const QSize& screen);

/// Builds the ShareInfo that Start sends, or the text to show when the area is too small. The sharer's id and
/// name come from the own user record.
std::variant<wire::ShareInfo, QString> buildShareInfo(const TShareChoice& choice, const QRect& screen,
                                                      const QRect& workArea, std::int32_t ownId,
                                                      const std::string& ownNameUtf8);

} // namespace appshare
