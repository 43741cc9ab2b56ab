#pragma once
// What the drawing tools make objects from, without any widget: the defaults new objects take and one gesture of
// a tool. The paint box fills a gesture from the mouse; aulora-bot, playback tools and tests fill it directly, and
// TBoardModel turns it into the same object either way. QtGui only.

#include "whiteboard/PaintTypes.h"

#include <QPoint>
#include <QString>

#include <vector>

namespace whiteboard {

/// The properties new objects take from the tools (the paint box's `Default...` properties).
struct TDrawDefaults {
    int DefaultPenWidth = 1;
    TColor DefaultPenColor = kColorBlack;
    TColor DefaultHighliteColor = 0x00FFFF;
    int DefaultHighliteSize = 10;
    /// Fill colour of new objects.
    TColor DefaultBackColor = kColorWhite;
    TObjectFont DefaultFont;
};

/// One gesture of a drawing tool, in the pixels of a view that shows the board at scale (sx, sy); a caller
/// without a view passes board units and scale 1.
struct TDrawGesture {
    TPaintObjectKind kind = TPaintObjectKind::pkNone;
    /// Where the button went down and where it came up.
    QPoint down;
    QPoint up;
    /// The freehand tools' points, from the press on.
    std::vector<QPoint> points;
    /// Held at mouse-up: squares and horizontal lines (Shift), vertical lines and a picture's natural size (Ctrl).
    bool shift = false;
    bool ctrl = false;
    double sx = 1.0;
    double sy = 1.0;
    /// The image tool's picture file.
    QString pictureFile;
    /// The text tool's text; the paint box leaves it empty and types it in its editor instead.
    QString text;
};

/// The end point of a line or shape after Shift and Ctrl: a line keeps its start's y with Shift and x with Ctrl;
/// a shape with Shift takes a width equal to its signed height. Any unit, as long as both points share it.
QPoint constrainedEnd(TPaintObjectKind kind, QPoint down, QPoint end, bool shift, bool ctrl);

} // namespace whiteboard
