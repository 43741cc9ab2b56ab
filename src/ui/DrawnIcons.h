#pragma once
// The program's icons are drawn with QPainter rather than loaded, so they stay sharp at every device pixel ratio.
// The colours are shared so every icon row reads as one set. Main thread only (painting on pixmaps).

#include <QColor>
#include <QIcon>
#include <QPen>

#include <functional>

class QPainter;

namespace ui {

namespace palette {

inline const QColor kGreen(0x2e, 0xa0, 0x4c);
inline const QColor kGreenDark(0x1d, 0x6b, 0x32);
inline const QColor kRed(0xd0, 0x31, 0x2d);
inline const QColor kRedDark(0x8e, 0x1f, 0x1c);
inline const QColor kAmber(0xf0, 0xa3, 0x0a);
inline const QColor kAmberDark(0xa8, 0x6b, 0x00);
inline const QColor kBlue(0x2f, 0x6f, 0xd0);
inline const QColor kSteel(0x5b, 0x7f, 0xb5);
inline const QColor kSteelDark(0x34, 0x50, 0x7a);
inline const QColor kGrey(0x9a, 0x9a, 0x9a);
inline const QColor kGreyDark(0x66, 0x66, 0x66);
inline const QColor kSlate(0x3c, 0x44, 0x50);

} // namespace palette

/// Paints an icon into a square box of `size` logical pixels; the painter is antialiased.
using IconPaint = std::function<void(QPainter&, qreal size)>;

/// An icon of `size` logical pixels with pixmaps at 1x and 2x.
QIcon drawnIcon(int size, const IconPaint& paint);

/// A solid pen with round caps and joins, the line of every drawn icon.
QPen roundPen(const QColor& colour, qreal width = 1.0);

/// A webcam (body, lens, the cone of its view) in a 16-unit box: the participant list's marks and the video
/// windows' camera buttons.
void paintCamera(QPainter& p, const QColor& fill, const QColor& line, const QColor& lens);

} // namespace ui
