// libaulora-kbdhook.so: XInput 2 raw key events of the whole display, read on a thread of the plugin's own with
// its own display connection. Raw events reach a client whatever window has the focus, and they carry no
// auto-repeat mark, so a press of a key already down is reported as a repeat.

#include "platform/kbdhook/KbdHook.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <bitset>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

using platform::kbdhook::keyData;

// The virtual-key codes of the keys a push-to-talk key can be, and of the usual keys around them.
int virtualKey(KeySym s) {
    if (s >= XK_a && s <= XK_z)
        return int('A' + (s - XK_a));
    if (s >= XK_A && s <= XK_Z)
        return int('A' + (s - XK_A));
    if (s >= XK_0 && s <= XK_9)
        return int('0' + (s - XK_0));
    if (s >= XK_F1 && s <= XK_F24)
        return int(0x70 + (s - XK_F1));
    if (s >= XK_KP_0 && s <= XK_KP_9)
        return int(0x60 + (s - XK_KP_0));
    switch (s) {
    case XK_BackSpace:
        return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return 0x09;
    case XK_Return:
    case XK_KP_Enter:
        return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
        return 0x10;
    case XK_Control_L:
    case XK_Control_R:
        return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return 0x12;
    case XK_Pause:
        return 0x13;
    case XK_Caps_Lock:
        return 0x14;
    case XK_Escape:
        return 0x1B;
    case XK_space:
        return 0x20;
    case XK_Prior:
        return 0x21;
    case XK_Next:
        return 0x22;
    case XK_End:
        return 0x23;
    case XK_Home:
        return 0x24;
    case XK_Left:
        return 0x25;
    case XK_Up:
        return 0x26;
    case XK_Right:
        return 0x27;
    case XK_Down:
        return 0x28;
    case XK_Insert:
        return 0x2D;
    case XK_Delete:
        return 0x2E;
    case XK_Super_L:
        return 0x5B;
    case XK_Super_R:
        return 0x5C;
    case XK_Menu:
        return 0x5D;
    case XK_Num_Lock:
        return 0x90;
    case XK_Scroll_Lock:
        return 0x91;
    default:
        return 0;
    }
}

class Hook {
public:
    Hook(Display* display, int xiOpcode, int wake[2], AuloraKeyReport report, void* context)
        : m_display(display), m_xiOpcode(xiOpcode), m_wake{wake[0], wake[1]}, m_report(report), m_context(context),
          m_thread([this] { run(); }) {}

    ~Hook() {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        XCloseDisplay(m_display);
    }

private:
    void run() {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent e;
                XNextEvent(m_display, &e);
                handle(e);
            }
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents != 0)
                return;
            // The display went away (the X server ended): nothing more will come.
            if (fds[0].revents & (POLLERR | POLLHUP))
                return;
        }
    }

    void handle(XEvent& e) {
        XGenericEventCookie& cookie = e.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_xiOpcode || !XGetEventData(m_display, &cookie))
            return;
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            const bool pressed = cookie.evtype == XI_RawKeyPress;
            const int code = raw->detail;
            if (code > 0 && code < int(m_down.size())) {
                const bool repeat = pressed && m_down[std::size_t(code)];
                m_down[std::size_t(code)] = pressed;
                if (const int vk = virtualKey(XkbKeycodeToKeysym(m_display, KeyCode(code), 0, 0)); vk != 0)
                    m_report(m_context, vk, keyData(pressed, repeat, code));
            }
        }
        XFreeEventData(m_display, &cookie);
    }

    Display* const m_display; // this thread's alone once it runs
    const int m_xiOpcode;
    const int m_wake[2];
    const AuloraKeyReport m_report;
    void* const m_context;
    std::bitset<256> m_down; // keys down, by key code
    std::thread m_thread;
};

std::mutex g_mutex; // guards g_hook between HookKeyboard and UnHookKeyboard
std::unique_ptr<Hook> g_hook;

} // namespace

extern "C" int HookKeyboard(AuloraKeyReport report, void* context) {
    std::lock_guard lock(g_mutex);
    if (g_hook || !report)
        return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return 0;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    int wake[2];
    if (::pipe(wake) != 0) {
        XCloseDisplay(display);
        return 0;
    }
    g_hook = std::make_unique<Hook>(display, opcode, wake, report, context);
    return 1;
}

extern "C" void UnHookKeyboard(void) {
    std::lock_guard lock(g_mutex);
    g_hook.reset();
}
