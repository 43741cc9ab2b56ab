// Remote control on X11: XTest fakes pointer motion, buttons and keys on the display. Keys arrive as Windows
// virtual-key codes, which become keysyms (VirtualKeySyms.h); the display's own keymap gives the key that makes
// each. A shifted character therefore travels as Shift, then the key, exactly as it was typed.

#include "platform/screen/InputInjector.h"
#include "platform/screen/VirtualKeySyms.h"
#include "platform/screen/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform {
namespace {

struct ButtonBits {
    std::int32_t down;
    std::int32_t up;
    unsigned button;
};
constexpr ButtonBits kButtons[] = {{0x0002, 0x0004, Button1}, {0x0008, 0x0010, Button3}, {0x0020, 0x0040, Button2}};
constexpr std::int32_t kMove = 0x0001;
constexpr std::int32_t kAbsolute = 0x8000;

class X11InputInjector : public InputInjector {
public:
    explicit X11InputInjector(Display* display) : m_display(display) {}
    ~X11InputInjector() override { XCloseDisplay(m_display); }

    std::string name() const override { return "x11"; }

    bool mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t wheel) override {
        (void)wheel; // the records never carry wheel turns
        X11ErrorTrap trap(m_display);
        if (flags & kMove) {
            if (flags & kAbsolute) {
                const int screen = DefaultScreen(m_display);
                XTestFakeMotionEvent(m_display, screen, absoluteToPixel(x, DisplayWidth(m_display, screen)),
                                     absoluteToPixel(y, DisplayHeight(m_display, screen)), CurrentTime);
            } else {
                XTestFakeRelativeMotionEvent(m_display, x, y, CurrentTime);
            }
        }
        for (const ButtonBits& b : kButtons) {
            if (flags & b.down)
                XTestFakeButtonEvent(m_display, b.button, True, CurrentTime);
            if (flags & b.up)
                XTestFakeButtonEvent(m_display, b.button, False, CurrentTime);
        }
        return !trap.failed();
    }

    bool key(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags) override {
        (void)scanCode; // X keys are found from the keysym; a Windows scan code names no X key
        const KeySym sym = keysymForVirtualKey(virtualKey);
        if (sym == NoSymbol)
            return false;
        const KeyCode keycode = XKeysymToKeycode(m_display, sym);
        if (keycode == 0)
            return false;
        X11ErrorTrap trap(m_display);
        XTestFakeKeyEvent(m_display, keycode, (flags & 2) ? False : True, CurrentTime);
        return !trap.failed();
    }

private:
    Display* m_display;
};

} // namespace

std::unique_ptr<InputInjector> makeX11InputInjector(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11InputInjector>(display);
}

} // namespace platform
