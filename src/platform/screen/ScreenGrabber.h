#pragma once
// The screen as screen sharing sees it: its size and work area, copies of its pixels, the mouse cursor, and
// the corner marks around a shared area. Backends: X11 (XShm, XGetImage as the fallback, XFixes for the cursor,
// an override-redirect window for the marks), the desktop portal for Wayland sessions (ScreenCast frames over
// PipeWire), and a picture (tests and the headless bot).
//
// Threads: a grabber belongs to the thread that created it (the main thread, which runs the frame tick).

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace platform {

/// 32-bit pixels, bytes blue, green, red and one unused; rows top first, `stride` bytes apart.
struct BgrxImage {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;

    /// Sizes the image (rows packed, stride = 4 x width), keeping the memory when it is large enough.
    void reset(int w, int h);
    std::uint8_t* row(int y) { return pixels.data() + std::size_t(y) * stride; }
    const std::uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * stride; }
    /// Every pixel set to 0x00RRGGBB.
    void fill(std::uint32_t rgb);
};

/// The mouse cursor: its picture (premultiplied 0xAARRGGBB, row by row), its hot spot inside the picture and
/// the screen position of the hot spot.
struct CursorImage {
    int x = 0;
    int y = 0;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    virtual std::string name() const = 0;
    /// The whole screen, in screen pixels; empty while the backend has no picture of it yet.
    virtual QRect screen() const = 0;
    /// The part of the screen not taken by panels and task bars; the screen when nothing says otherwise.
    virtual QRect workArea() const = 0;
    /// Copies a rectangle of the screen into `into`, sized to the rectangle; parts beyond the screen are black.
    /// False when no picture could be taken (the image is then black).
    virtual bool grab(const QRect& rect, BgrxImage& into) = 0;
    /// The cursor now, or nothing when it is hidden or cannot be read.
    virtual std::optional<CursorImage> cursor() = 0;
    /// Draws the corner marks around an area on the screen itself, or takes them away (nullopt). The marks
    /// never fall inside the area, so captures of the area do not see them.
    virtual void showAreaMarks(const std::optional<QRect>& area) { (void)area; }
    /// True when showAreaMarks draws anything on this backend.
    virtual bool drawsAreaMarks() const { return false; }
    /// Sharing is about to be set up: a backend that must ask the user first (the portal) asks now.
    virtual void prepare() {}
    /// Why the screen cannot be captured, when it cannot; empty otherwise.
    virtual QString problem() const { return {}; }
};

/// Copies a rectangle of a whole picture (rows `stride` bytes apart) into `into`, sized to the rectangle; parts
/// beyond the picture are black. For the backends that hold the whole screen.
void copyScreenRect(const std::uint8_t* pixels, std::size_t stride, const QSize& size, const QRect& rect,
                    BgrxImage& into);

/// X11 through Xlib on a display (empty: $DISPLAY); nullptr when it cannot be opened.
std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(const std::string& display = {});
class PortalSession;
/// The desktop portal (xdg-desktop-portal ScreenCast, frames over PipeWire), on the program's portal session
/// or the one given. The user picks the screen in the portal's own dialog; grab() returns false until the first
/// frame has arrived.
std::unique_ptr<ScreenGrabber> makePortalScreenGrabber(std::shared_ptr<PortalSession> session = nullptr);
/// A picture as the screen, for tests and the bot; the cursor, when given, sits at its position. The picture
/// can be changed between captures, as a screen changes.
class PictureScreenGrabber : public ScreenGrabber {
public:
    explicit PictureScreenGrabber(const QImage& picture, std::optional<CursorImage> cursor = std::nullopt);
    ~PictureScreenGrabber() override;

    void setPicture(const QImage& picture);
    void setCursor(std::optional<CursorImage> cursor) { m_cursor = std::move(cursor); }

    std::string name() const override { return "picture"; }
    QRect screen() const override;
    QRect workArea() const override { return screen(); }
    bool grab(const QRect& rect, BgrxImage& into) override;
    std::optional<CursorImage> cursor() override { return m_cursor; }

private:
    std::unique_ptr<QImage> m_picture;
    std::optional<CursorImage> m_cursor;
};

/// The program's grabber, made on first use: the portal when WAYLAND_DISPLAY is set, X11 otherwise; null when
/// neither is there (no display at all). Shared, so that a session keeps it alive while it captures.
std::shared_ptr<ScreenGrabber> screenGrabber();
/// Replaces the program's grabber (the bot, tests).
void setScreenGrabber(std::shared_ptr<ScreenGrabber> grabber);

} // namespace platform
