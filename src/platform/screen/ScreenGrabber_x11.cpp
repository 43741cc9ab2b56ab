// The screen through Xlib: XShm copies of the root window (XGetImage when shared memory is not offered, as on a
// remote display), the cursor through XFixes, and the corner marks of an area share as a shaped
// override-redirect window, the X11 way to draw on top of everything without a window manager's help.
// Translucent windows are part of the composited root picture on X11, so nothing extra is needed for them.

#include "platform/screen/ScreenGrabber.h"
#include "platform/screen/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr int kMarkLength = 20;
constexpr int kMarkWidth = 4;
constexpr int kMarkDistance = 4; ///< from the area's edge to the middle of a mark

// One channel of a pixel read through its mask, scaled to 8 bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8)
        return static_cast<std::uint8_t>(v >> (bits - 8));
    const unsigned long wide = v << (8 - bits);
    return static_cast<std::uint8_t>(wide | (wide >> bits)); // the top bits repeated below, so full is 255
}

bool isBgrx(const XImage* image) {
    return image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
           image->blue_mask == 0xFF && image->byte_order == LSBFirst;
}

// Copies an XImage into a block of the BGRX picture at (x, y).
void copyImage(XImage* image, BgrxImage& into, int x, int y) {
    if (isBgrx(image)) {
        for (int row = 0; row < image->height; ++row)
            std::memcpy(into.row(y + row) + std::size_t(x) * 4, image->data + std::size_t(row) * image->bytes_per_line,
                        std::size_t(image->width) * 4);
        return;
    }
    // Other depths (a 16-bit server, another byte order): pixel by pixel through the masks.
    for (int row = 0; row < image->height; ++row) {
        std::uint8_t* d = into.row(y + row) + std::size_t(x) * 4;
        for (int col = 0; col < image->width; ++col, d += 4) {
            const unsigned long p = XGetPixel(image, col, row);
            d[0] = channel(p, image->blue_mask);
            d[1] = channel(p, image->green_mask);
            d[2] = channel(p, image->red_mask);
            d[3] = 0;
        }
    }
}

class X11ScreenGrabber : public ScreenGrabber {
public:
    explicit X11ScreenGrabber(Display* display)
        : m_display(display), m_screen(DefaultScreen(display)), m_root(RootWindow(display, m_screen)) {
        int eventBase = 0, errorBase = 0;
        m_fixes = XFixesQueryExtension(m_display, &eventBase, &errorBase);
        m_shape = XShapeQueryExtension(m_display, &eventBase, &errorBase);
        m_shmWanted = XShmQueryExtension(m_display);
    }

    ~X11ScreenGrabber() override {
        freeShm();
        if (m_marks)
            XDestroyWindow(m_display, m_marks);
        XCloseDisplay(m_display);
    }

    std::string name() const override { return "x11"; }

    QRect screen() const override {
        return QRect(0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen));
    }

    QRect workArea() const override {
        // Window managers publish the work area of each desktop on the root window.
        const Atom workArea = XInternAtom(m_display, "_NET_WORKAREA", True);
        QRect area = screen();
        if (workArea == None)
            return area;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            type == XA_CARDINAL && format == 32 && items >= 4) {
            const auto* v = reinterpret_cast<const long*>(data);
            const QRect published{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
            if (!published.isEmpty())
                area = published & screen();
        }
        if (data)
            XFree(data);
        return area;
    }

    bool grab(const QRect& rect, BgrxImage& into) override {
        into.reset(rect.width(), rect.height());
        const QRect inside = rect & screen();
        if (inside != rect || inside.isEmpty())
            std::fill(into.pixels.begin(), into.pixels.end(), 0);
        if (inside.isEmpty())
            return true;
        const int x = inside.left() - rect.left(), y = inside.top() - rect.top();
        if (m_shmWanted && grabShm(inside, into, x, y))
            return true;
        return grabPlain(inside, into, x, y);
    }

    std::optional<CursorImage> cursor() override {
        if (!m_fixes)
            return std::nullopt;
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (!image)
            return std::nullopt;
        CursorImage c;
        c.x = image->x;
        c.y = image->y;
        c.hotX = image->xhot;
        c.hotY = image->yhot;
        c.width = image->width;
        c.height = image->height;
        c.argb.resize(std::size_t(c.width) * c.height);
        // XFixes hands 32-bit values in longs.
        for (std::size_t i = 0; i < c.argb.size(); ++i)
            c.argb[i] = static_cast<std::uint32_t>(image->pixels[i]);
        XFree(image);
        return c;
    }

    bool drawsAreaMarks() const override { return m_shape; }

    void showAreaMarks(const std::optional<QRect>& area) override {
        if (!area || !m_shape) {
            if (m_marks)
                XUnmapWindow(m_display, m_marks);
            XFlush(m_display);
            return;
        }
        // The marks run along the rectangle kMarkDistance outside the area, kMarkWidth wide, centred on it.
        const int half = kMarkWidth / 2;
        const QRect outer =
            area->adjusted(-kMarkDistance - half, -kMarkDistance - half, kMarkDistance + half, kMarkDistance + half);
        if (!m_marks || outer != m_marksRect)
            placeMarks(outer);
        XMapRaised(m_display, m_marks);
        XFlush(m_display);
    }

private:
    void placeMarks(const QRect& outer) {
        if (!m_marks) {
            XSetWindowAttributes a{};
            a.override_redirect = True;
            a.background_pixel = 0xFF0000; // red on a true-colour root; the shape does the rest
            m_marks = XCreateWindow(m_display, m_root, outer.x(), outer.y(), outer.width(), outer.height(), 0,
                                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
            // Clicks pass through to what lies below.
            XShapeCombineRectangles(m_display, m_marks, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        } else {
            XMoveResizeWindow(m_display, m_marks, outer.x(), outer.y(), outer.width(), outer.height());
        }
        m_marksRect = outer;
        const int w = outer.width(), h = outer.height(), len = kMarkLength, t = kMarkWidth;
        XRectangle strokes[8] = {
            {0, 0, short(len), short(t)},
            {0, 0, short(t), short(len)},
            {short(w - len), 0, short(len), short(t)},
            {short(w - t), 0, short(t), short(len)},
            {0, short(h - t), short(len), short(t)},
            {0, short(h - len), short(t), short(len)},
            {short(w - len), short(h - t), short(len), short(t)},
            {short(w - t), short(h - len), short(t), short(len)},
        };
        XShapeCombineRectangles(m_display, m_marks, ShapeBounding, 0, 0, strokes, 8, ShapeSet, Unsorted);
    }

    bool grabShm(const QRect& r, BgrxImage& into, int x, int y) {
        if (!m_shmImage || m_shmImage->width != r.width() || m_shmImage->height != r.height()) {
            freeShm();
            if (!makeShm(r.width(), r.height())) {
                m_shmWanted = false;
                return false;
            }
        }
        X11ErrorTrap trap(m_display);
        if (!XShmGetImage(m_display, m_root, m_shmImage, r.x(), r.y(), AllPlanes) || trap.failed())
            return false;
        copyImage(m_shmImage, into, x, y);
        return true;
    }

    bool makeShm(int w, int h) {
        Visual* visual = DefaultVisual(m_display, m_screen);
        const int depth = DefaultDepth(m_display, m_screen);
        m_shmImage =
            XShmCreateImage(m_display, visual, unsigned(depth), ZPixmap, nullptr, &m_shm, unsigned(w), unsigned(h));
        if (!m_shmImage)
            return false;
        m_shm.shmid = shmget(IPC_PRIVATE, std::size_t(m_shmImage->bytes_per_line) * h, IPC_CREAT | 0600);
        if (m_shm.shmid < 0) {
            freeShm();
            return false;
        }
        m_shm.shmaddr = m_shmImage->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes away with the last detach, even after a crash.
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (m_shm.shmaddr == reinterpret_cast<char*>(-1)) {
            m_shm.shmaddr = m_shmImage->data = nullptr;
            freeShm();
            return false;
        }
        m_shm.readOnly = False;
        X11ErrorTrap trap(m_display);
        // A remote display accepts the request and fails it later: the trap syncs and sees the error.
        if (!XShmAttach(m_display, &m_shm) || trap.failed()) {
            freeShm();
            return false;
        }
        m_attached = true;
        return true;
    }

    void freeShm() {
        if (m_attached)
            XShmDetach(m_display, &m_shm);
        m_attached = false;
        if (m_shm.shmaddr)
            shmdt(m_shm.shmaddr);
        m_shm = {};
        if (m_shmImage) {
            m_shmImage->data = nullptr;
            XDestroyImage(m_shmImage);
            m_shmImage = nullptr;
        }
    }

    bool grabPlain(const QRect& r, BgrxImage& into, int x, int y) {
        X11ErrorTrap trap(m_display);
        XImage* image =
            XGetImage(m_display, m_root, r.x(), r.y(), unsigned(r.width()), unsigned(r.height()), AllPlanes, ZPixmap);
        if (!image || trap.failed()) {
            if (image)
                XDestroyImage(image);
            return false;
        }
        copyImage(image, into, x, y);
        XDestroyImage(image);
        return true;
    }

    Display* m_display;
    int m_screen;
    Window m_root;
    bool m_fixes = false;
    bool m_shape = false;
    bool m_shmWanted = false;
    XImage* m_shmImage = nullptr;
    XShmSegmentInfo m_shm{};
    bool m_attached = false;
    Window m_marks = 0;
    QRect m_marksRect;
};

} // namespace

std::unique_ptr<ScreenGrabber> makeX11ScreenGrabber(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return nullptr;
    return std::make_unique<X11ScreenGrabber>(display);
}

} // namespace platform
