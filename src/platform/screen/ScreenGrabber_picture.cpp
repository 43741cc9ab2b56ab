// A picture as the screen, for tests and the headless bot.

#include "platform/screen/ScreenGrabber.h"

#include <QImage>

#include <cstring>

namespace platform {

PictureScreenGrabber::PictureScreenGrabber(const QImage& picture, std::optional<CursorImage> cursor)
    : m_picture(std::make_unique<QImage>()), m_cursor(std::move(cursor)) {
    setPicture(picture);
}

PictureScreenGrabber::~PictureScreenGrabber() = default;

void PictureScreenGrabber::setPicture(const QImage& picture) {
    *m_picture = picture.convertToFormat(QImage::Format_RGB32);
}

QRect PictureScreenGrabber::screen() const {
    return m_picture->rect();
}

bool PictureScreenGrabber::grab(const QRect& rect, BgrxImage& into) {
    into.reset(rect.width(), rect.height());
    std::fill(into.pixels.begin(), into.pixels.end(), 0);
    const QRect inside = rect & m_picture->rect();
    // Format_RGB32 is 0xffRRGGBB in native order: blue, green, red, 0xff on a little-endian machine.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(into.row(y - rect.top()) + std::size_t(inside.left() - rect.left()) * 4,
                    m_picture->constScanLine(y) + std::size_t(inside.left()) * 4, std::size_t(inside.width()) * 4);
    return true;
}

} // namespace platform
