#pragma once
// The pictures of the board pointers, shared by the paint boxes and whatever draws a board without them (an
// export). QtGui only.

#include <QImage>
#include <QList>

namespace whiteboard {

/// Pixels from a pointer picture's top-left corner to the point it picks.
inline constexpr int kPointerHotspot = 12;

/// The eight 24 x 24 pointer pictures; white shows the board through. The picked point is the centre.
QList<QImage> boardPointerImages();
/// A pointer picture ready to draw over a board: its white made transparent.
QImage maskedPointer(const QImage& picture);

} // namespace whiteboard
