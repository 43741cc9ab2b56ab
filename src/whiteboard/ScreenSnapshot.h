#pragma once
// Screen snapshots for the boards without any window: where the pixels come from, what the user chose, and how
// long to wait before taking them. The whiteboard window runs the capture; the pixels come from a TScreenSource
// (the desktop through the windowing system, or a picture in tests). QtGui only.

#include "whiteboard/BoardWindowSettings.h"

#include <QImage>
#include <QRect>

#include <optional>

namespace whiteboard {

/// The screen as a picture source.
class TScreenSource {
public:
    virtual ~TScreenSource() = default;
    /// The whole desktop, in screen pixels.
    virtual QRect desktop() const = 0;
    /// The pixels of a part of the desktop; null when none could be taken.
    virtual QImage grab(const QRect& area) = 0;
    /// The frame of the window on top of the others (the program's own windows hidden or not); nullopt when the
    /// desktop does not say.
    virtual std::optional<QRect> topmostWindow() const = 0;
};

/// What "Take a Screen Snapshot" asks for.
struct TCaptureChoice {
    TCaptureType type = TCaptureType::Desktop;
    bool hideProgram = true;
    bool wait10Seconds = false;
    /// Place the capture as a slide on a new board; otherwise insert it into the current board.
    bool newBoard = true;
    QString title = QStringLiteral("Screen Capture");
    int quality = 60;

    static TCaptureChoice fromSettings(const TBoardWindowSettings& s);
    void toSettings(TBoardWindowSettings& s) const;
};

/// The wait before the picture is taken: 10 s when asked, else half a second for hidden windows to go.
int captureDelayMs(const TCaptureChoice& choice);

/// The picture a choice takes from a source, once the wait is over: the desktop, the topmost window, or for an
/// area the whole desktop (which the user then cuts). Null when nothing could be taken.
QImage takeSnapshot(TScreenSource& source, TCaptureType type);

} // namespace whiteboard
