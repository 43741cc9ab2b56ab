#include "whiteboard/ui/DesktopScreenSource.h"

#include "platform/desktop/TopWindow.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace whiteboard::ui {

QRect TDesktopScreenSource::desktop() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

QImage TDesktopScreenSource::grab(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty())
        return {};
    // Window 0 is the whole desktop; the area is in its pixels.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

std::optional<QRect> TDesktopScreenSource::topmostWindow() const {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    return platform::topmostWindowFrame();
}

} // namespace whiteboard::ui
