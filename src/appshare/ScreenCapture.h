#pragma once
// TScreenCapture: the screen into frame bitmaps, over the platform's screen grabber. CaptureDesktop stretches a
// rectangle of the screen onto the whole bitmap (copied as it is when the sizes match, area-averaged when the
// bitmap is smaller, which is what half-tone stretching does); CaptureArea puts one area of the screen at its
// place on a gray picture of the frame size. Both can draw the mouse cursor into the picture.
//
// The "translucent windows" choice changes nothing here: on X11 translucent windows are part of the composited
// root picture that the grabber copies, and the portal delivers what the compositor shows.
//
// Main thread; the scratch pictures are kept between captures, so a capture allocates nothing once running.

#include "appshare/FrameBitmap.h"
#include "platform/screen/ScreenGrabber.h"

#include <QRect>

#include <memory>

namespace appshare {

/// Gray of the picture around a shared area.
inline constexpr TRgb kAreaBackground = 0x808080;

/// Area-average scaling of a BGRX picture to w x h (w and h no larger than the source's; a larger size is
/// sampled from the nearest pixel). `scratch` holds the intermediate rows between calls.
void scaleBgrx(const platform::BgrxImage& source, platform::BgrxImage& target, int w, int h,
               std::vector<std::uint16_t>& scratch);
/// Draws a cursor picture with its top-left corner at (x, y), blending by its alpha; parts outside are cut.
void drawCursor(platform::BgrxImage& image, const platform::CursorImage& cursor, int x, int y);

class TScreenCapture {
public:
    explicit TScreenCapture(std::shared_ptr<platform::ScreenGrabber> grabber);
    ~TScreenCapture(); ///< takes the area marks off the screen

    platform::ScreenGrabber& grabber() { return *m_grabber; }

    /// CaptureDesktop: the bitmap gets the format and the destination size, and shows the source rectangle.
    /// With drawCursor the cursor sits where it is on the screen, scaled like the picture. False when the
    /// grabber had no picture.
    bool captureDesktop(TFrameBitmap& bitmap, const QRect& source, const QSize& destination, int pixelFormat,
                        bool translucent, bool drawCursor);
    /// CaptureArea: the bitmap gets the format and bitmapSize, gray, with the area at its screen position. A
    /// bitmap smaller than the screen (a low-quality share) shows the area scaled by the same ratio, at its
    /// scaled position, as a desktop share of that size would. With markArea the corner marks are drawn on the
    /// screen on one capture and taken away on the next.
    bool captureArea(TFrameBitmap& bitmap, const QRect& area, const QSize& bitmapSize, int pixelFormat,
                     bool translucent, bool drawCursor, bool markArea);
    /// Takes the corner marks off the screen (the share ended).
    void removeAreaMarks();

private:
    /// Sizes the bitmap when its shape differs and converts m_canvas into it.
    void finish(TFrameBitmap& bitmap, int pixelFormat);
    void drawCursorAt(double scaleX, double scaleY, const QPoint& origin);

    std::shared_ptr<platform::ScreenGrabber> m_grabber;
    platform::BgrxImage m_grab;
    platform::BgrxImage m_canvas;
    platform::BgrxImage m_areaScaled;
    std::vector<std::uint16_t> m_scaleRows;
    bool m_marksShown = false;
};

} // namespace appshare
