#pragma once
// The window on top of the desktop, as screen snapshots of "the topmost window" need it.
// Backends: X11 (the window manager's active window, else the highest viewable top-level window). Main thread
// only, like every Xlib call of the platform layer.

#include <QRect>
#include <QString>

#include <optional>

namespace platform {

/// The frame of the topmost window on a display (empty: $DISPLAY), in screen pixels; nullopt when there is no
/// display or no such window.
std::optional<QRect> topmostWindowFrame(const QString& display = {});

} // namespace platform
