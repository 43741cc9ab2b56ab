/*
 * Holds the shared BGRX image helpers and chooses the program's screen grabber from the
 * environment unless one was set. copyScreenRect lets whole-picture backends copy a rectangle and
 * black out what lies outside.
 */
#include "platform/screen/ScreenGrabber.h"

#include "platform/screen/ProgramObject.h"

#include <QtGlobal>

#include <algorithm>

namespace platform {
namespace {

// Made once, on first use; a null result from the factory stays null.
TProgramObject<ScreenGrabber> g_grabber;

} // namespace

void BgrxImage::reset(int w, int h) {
    // Negative sizes are clamped to zero, leaving an empty image.
    width = std::max(w, 0);
    height = std::max(h, 0);
    stride = std::size_t(width) * 4;
    pixels.resize(stride * std::size_t(height));
}

void BgrxImage::fill(std::uint32_t rgb) {
    // 0x00RRGGBB is split into bytes blue, green, red and zero, matching the BGRX layout.
    const std::uint8_t px[4] = {std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16), 0};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = row(y);
        for (int x = 0; x < width; ++x, p += 4)
            std::copy(px, px + 4, p);
    }
}

void copyScreenRect(const std::uint8_t* pixels, std::size_t stride, const QSize& size, const QRect& rect,
                    BgrxImage& into) {
    into.reset(rect.width(), rect.height());
    // Zeroing first makes parts outside the picture black; for rect (-10,0,20,5) on a picture 100
    // wide, only columns 10 to 19 are copied in.
    std::fill(into.pixels.begin(), into.pixels.end(), 0);
    const QRect inside = rect & QRect(QPoint(0, 0), size);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::copy_n(pixels + std::size_t(y) * stride + std::size_t(inside.left()) * 4, std::size_t(inside.width()) * 4,
                    into.row(y - rect.top()) + std::size_t(inside.left() - rect.left()) * 4);
}

std::shared_ptr<ScreenGrabber> screenGrabber() {
    return g_grabber.get([]() -> std::shared_ptr<ScreenGrabber> {
        // A Wayland session shows X11 clients only their own windows, so the portal serves there even when an
        // X server (Xwayland) answers too.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return makePortalScreenGrabber();
        // The X11 factory can return null when no display opens.
        return makeX11ScreenGrabber();
    });
}

void setScreenGrabber(std::shared_ptr<ScreenGrabber> grabber) {
    g_grabber.set(std::move(grabber));
}

} // namespace platform
