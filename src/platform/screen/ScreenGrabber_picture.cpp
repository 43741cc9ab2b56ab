// A picture as the screen, for tests and the headless bot.

#include "platform/screen/ScreenGrabber.h"

#include <QImage>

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
    // Format_RGB32 is 0xffRRGGBB in native order: blue, green, red, 0xff on a little-endian machine.
    copyScreenRect(m_picture->constBits(), std::size_t(m_picture->bytesPerLine()), m_picture->size(), rect, into);
    return true;
}

} // namespace platform
