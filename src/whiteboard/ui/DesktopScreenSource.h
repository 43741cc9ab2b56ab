#pragma once
// TDesktopScreenSource: screen snapshots of the desktop the program runs on, through the screen grabber that
// screen sharing uses too, and its topmost window from the platform layer. Main thread only.

#include "whiteboard/ScreenSnapshot.h"

namespace whiteboard::ui {

class TDesktopScreenSource : public TScreenSource {
public:
    QRect desktop() const override;
    QImage grab(const QRect& area) override;
    std::optional<QRect> topmostWindow() const override;
};

} // namespace whiteboard::ui
