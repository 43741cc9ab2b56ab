/*
 * Implements the screen source on top of the shared platform screen grabber: the desktop
 * rectangle, pixel grabs converted to QImage, and the topmost window's frame under the xcb
 * platform only.
 */
#include "whiteboard/ui/DesktopScreenSource.h"

#include "platform/screen/ScreenGrabber.h"
#include "platform/screen/TopWindow.h"

#include <QGuiApplication>

namespace whiteboard::ui {

QRect TDesktopScreenSource::desktop() const {
    const std::shared_ptr<platform::ScreenGrabber> grabber = platform::screenGrabber();
    // Gives an empty rectangle when no grabber is available.
    return grabber ? grabber->screen() : QRect();
}

QImage TDesktopScreenSource::grab(const QRect& area) {
    const std::shared_ptr<platform::ScreenGrabber> grabber = platform::screenGrabber();
    platform::BgrxImage pixels;
    // Gives a null image when there is no grabber, the area is empty or the grab fails.
    if (!grabber || area.isEmpty() || !grabber->grab(area, pixels))
        return {};
    // Blue, green, red and an unused byte are Qt's 32-bit RGB on this little-endian machine, once the unused byte
    // says opaque.
    QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height; ++y) {
        // Each grabbed row is read as pixels.width 32-bit values and copied straight into the
        // image's scan line.
        const auto* from = reinterpret_cast<const QRgb*>(pixels.row(y));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    return image;
}

std::optional<QRect> TDesktopScreenSource::topmostWindow() const {
    // Outside the xcb platform the topmost window is not looked up, and the result is empty.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    return platform::topmostWindowFrame();
}

} // namespace whiteboard::ui
