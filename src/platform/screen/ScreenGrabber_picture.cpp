// A still picture as the screen, for tests and the headless bot.

#include "platform/screen/ScreenGrabber.h"

#include <QImage>

#include <cstring>

namespace platform {
namespace {

class PictureScreenGrabber : public ScreenGrabber {
public:
    PictureScreenGrabber(const QImage& picture, std::optional<CursorImage> cursor)
        : m_picture(picture.convertToFormat(QImage::Format_RGB32)), m_cursor(std::move(cursor)) {}

    std::string name() const override { return "picture"; }
    QRect screen() const override { return m_picture.rect(); }
    QRect workArea() const override { return m_picture.rect(); }

    bool grab(const QRect& rect, BgrxImage& into) override {
        into.reset(rect.width(), rect.height());
        std::fill(into.pixels.begin(), into.pixels.end(), 0);
        const QRect inside = rect & m_picture.rect();
        // Format_RGB32 is 0xffRRGGBB in native order: blue, green, red, 0xff on a little-endian machine.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::memcpy(into.row(y - rect.top()) + std::size_t(inside.left() - rect.left()) * 4,
                        m_picture.constScanLine(y) + std::size_t(inside.left()) * 4, std::size_t(inside.width()) * 4);
        return true;
    }

    std::optional<CursorImage> cursor() override { return m_cursor; }

private:
    QImage m_picture;
    std::optional<CursorImage> m_cursor;
};

} // namespace

std::unique_ptr<ScreenGrabber> makePictureScreenGrabber(const QImage& picture, std::optional<CursorImage> cursor) {
    return std::make_unique<PictureScreenGrabber>(picture, std::move(cursor));
}

} // namespace platform
