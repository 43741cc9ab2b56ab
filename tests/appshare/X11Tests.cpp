// Screen sharing on a real X server (an Xvfb of the test's own): the grabber copies what is on the screen and
// draws the area marks on it, and between real clients a viewer's picture matches the sharer's screen and a
// click from the participant in control moves the sharer's pointer, while input from anyone else does not.

#include "PrivateXServer.h"
#include "ShareTestKit.h"

#include "appshare/RemoteControl.h"
#include "protocol/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None // Xlib's macros clash with names of gtest and Qt
#undef Bool
#undef Status

using namespace sharetest;
using testing_support::waitUntil;

namespace {

constexpr QSize kScreen(1280, 1024);

// A full-screen window of the test's own showing a picture, and the pointer's position, through Xlib.
class X11Canvas {
public:
    explicit X11Canvas(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~X11Canvas() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display; }

    void show(const QImage& picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const int screen = DefaultScreen(m_display);
        if (!m_window) {
            XSetWindowAttributes a{};
            a.override_redirect = True;
            a.background_pixel = 0; // what shows where a window above it went away (nothing repaints here)
            m_window = XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0, unsigned(rgb.width()),
                                     unsigned(rgb.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &a);
            XMapRaised(m_display, m_window);
        }
        XImage* image = XCreateImage(m_display, DefaultVisual(m_display, screen), 24, ZPixmap, 0,
                                     const_cast<char*>(reinterpret_cast<const char*>(rgb.constBits())),
                                     unsigned(rgb.width()), unsigned(rgb.height()), 32, int(rgb.bytesPerLine()));
        XPutImage(m_display, m_window, DefaultGC(m_display, screen), image, 0, 0, 0, 0, unsigned(rgb.width()),
                  unsigned(rgb.height()));
        image->data = nullptr; // the QImage keeps its bytes
        XDestroyImage(image);
        XSync(m_display, False);
    }

    QPoint pointer() {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &wx, &wy, &mask);
        return QPoint(x, y);
    }

private:
    Display* m_display;
    Window m_window = 0;
};

QImage grabbed(platform::ScreenGrabber& grabber, const QRect& rect) {
    platform::BgrxImage image;
    EXPECT_TRUE(grabber.grab(rect, image));
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.row(y), std::size_t(image.width) * 4);
    return out;
}

bool sameColours(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

class ShareOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_x.ok())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(m_canvas.ok());
    }

    PrivateXServer m_x;
    X11Canvas m_canvas{m_x.ok() ? m_x.display() : std::string(":0")};
};

} // namespace

TEST_F(ShareOnX11, TheGrabberCopiesTheScreenAndMarksAnArea) {
    auto grabber = platform::makeX11ScreenGrabber(m_x.display());
    ASSERT_TRUE(grabber);
    EXPECT_EQ(grabber->screen(), QRect(QPoint(0, 0), kScreen));
    EXPECT_EQ(grabber->workArea(), grabber->screen()); // no window manager publishes one
    const QImage picture = testScreen(kScreen, 4);
    m_canvas.show(picture);
    ASSERT_TRUE(waitUntil([&] { return sameColours(grabbed(*grabber, grabber->screen()), picture); }));

    // A rectangle reaching past the screen: the part outside is black.
    const QImage corner = grabbed(*grabber, QRect(1200, 1000, 100, 40));
    EXPECT_EQ(corner.pixel(10, 10) & 0xFFFFFF, picture.pixel(1210, 1010) & 0xFFFFFF);
    EXPECT_EQ(corner.pixel(90, 30) & 0xFFFFFF, 0u);
    ASSERT_TRUE(grabber->cursor());

    // The marks: red strokes 4 pixels outside the area, which the area itself never shows.
    ASSERT_TRUE(grabber->drawsAreaMarks());
    const QRect area(300, 200, 400, 300);
    grabber->showAreaMarks(area);
    auto markShown = [&] { return (grabbed(*grabber, QRect(295, 195, 1, 1)).pixel(0, 0) & 0xFFFFFF) == 0xFF0000; };
    ASSERT_TRUE(waitUntil(markShown));
    EXPECT_TRUE(sameColours(grabbed(*grabber, area), picture.copy(area)));
    grabber->showAreaMarks(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !markShown(); }));
}

TEST_F(ShareOnX11, TheViewerSeesTheSharersScreenAndTheControllerMovesItsPointer) {
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    std::shared_ptr<platform::ScreenGrabber> screen = platform::makeX11ScreenGrabber(m_x.display());
    std::shared_ptr<platform::InputInjector> injector = platform::makeX11InputInjector(m_x.display());
    ASSERT_TRUE(screen && injector);
    const QImage picture = testScreen(kScreen, 5);
    m_canvas.show(picture);

    ShareClient mod(server.joinLink(0), screen, injector);
    ShareClient ann(server.joinLink(1), nullptr, nullptr);
    ShareClient ben(server.joinLink(2), nullptr, nullptr);
    for (ShareClient* c : {&mod, &ann, &ben})
        ASSERT_TRUE(c->client().enterRoom());
    ASSERT_TRUE(waitUntil([&] { return mod.share().mayShare(); }));
    mod.shareDesktop(appshare::kDefaultQuality);
    ASSERT_TRUE(waitUntil([&] { return ann.share().lastAppliedFrame() >= 0; }));
    EXPECT_EQ(ann.share().info().pixelFormat(), wire::kPixels8);
    // The palette is the only difference.
    ASSERT_TRUE(waitUntil([&] { return largestDifference(*ann.share().picture(), picture) <= 26; }));

    mod.share().GiveControl(ann.id(), true);
    ASSERT_TRUE(waitUntil([&] { return ann.share().forwarding() && mod.share().controller() == ann.id(); }));
    // Ann clicks the middle of her picture, shown 1 : 1.
    const QSize shown = appshare::fittedSize(kScreen, kScreen);
    for (const std::int32_t flags : {0x8001, 0x8002, 0x8004})
        ann.share().SendInput(*appshare::mouseRecord(QPoint(640, 512), shown, flags));
    ASSERT_TRUE(waitUntil([&] { return m_canvas.pointer() == QPoint(640, 512); }));
    ASSERT_TRUE(waitUntil([&] { return mod.share().injectedInputs() == 3; }));

    // Ben has no control: his move, sent anyway, never reaches the sharer's desktop.
    wire::ByteWriter w;
    appshare::mouseRecord(QPoint(10, 10), shown, 0x8001)->write(w);
    ben.tdm().send(protocol::code(protocol::Msg::RemoteInput), {w.buffer()});
    ann.share().SendInput(*appshare::mouseRecord(QPoint(700, 600), shown, 0x8001)); // behind Ben's, as a marker
    ASSERT_TRUE(waitUntil([&] { return mod.share().injectedInputs() == 4; }));
    EXPECT_EQ(m_canvas.pointer(), QPoint(700, 600));
    EXPECT_EQ(mod.share().refusedInputs(), 0); // the server dropped it before it came near
}
