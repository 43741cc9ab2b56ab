/*
 * Maps stored window settings to a capture choice and back, picks the wait before capture, and
 * takes the pixels from a screen source. Two stored flags hold the opposite sense of the choice
 * (do-not-hide and use-same-board against hideProgram and newBoard), hence the negations. The
 * title is not stored.
 */
#include "whiteboard/ScreenSnapshot.h"

namespace whiteboard {

TCaptureChoice TCaptureChoice::fromSettings(const TBoardWindowSettings& s) {
    TCaptureChoice c;
    c.type = s.StoredCaptureType;
    c.hideProgram = !s.StoredCaptureDoNotHideAulora;
    c.wait10Seconds = s.StoredCaptureWait10Secs;
    c.newBoard = !s.StoredCaptureUseSameBoard;
    c.quality = s.StoredCaptureQuality;
    return c;
}

void TCaptureChoice::toSettings(TBoardWindowSettings& s) const {
    s.StoredCaptureType = type;
    s.StoredCaptureDoNotHideAulora = !hideProgram;
    s.StoredCaptureWait10Secs = wait10Seconds;
    s.StoredCaptureUseSameBoard = !newBoard;
    s.StoredCaptureQuality = quality;
}

int captureDelayMs(const TCaptureChoice& choice) {
    return choice.wait10Seconds ? 10'000 : 500;
}

QImage takeSnapshot(TScreenSource& source, TCaptureType type) {
    if (type == TCaptureType::TopmostWindow) {
        const std::optional<QRect> window = source.topmostWindow();
        // The window is clipped to the desktop; no window, or one wholly off the desktop, gives an
        // empty area and a null picture.
        const QRect area = window ? *window & source.desktop() : QRect();
        return area.isEmpty() ? QImage() : source.grab(area);
    }
    return source.grab(source.desktop());
}

} // namespace whiteboard
