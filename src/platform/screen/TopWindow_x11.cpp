#include "platform/screen/TopWindow.h"

#include "platform/screen/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace platform {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

bool viewable(Display* d, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.c_class == InputOutput &&
           !a.override_redirect && a.width > 1 && a.height > 1;
}

// The window manager's active window, when it names one that shows.
Window activeWindow(Display* d, Window root) {
    const Atom property = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(d, root, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return active != None && viewable(d, active) ? active : None;
}

// The highest viewable top-level window in the stacking order (children come bottom first).
Window highestWindow(Display* d, Window root) {
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = count; i > 0 && found == None; --i) {
        if (viewable(d, children[i - 1]))
            found = children[i - 1];
    }
    if (children)
        XFree(children);
    return found;
}

// The child of the root that holds the window: its frame when a window manager framed it.
Window topLevelOf(Display* d, Window root, Window w) {
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
    return None;
}

} // namespace

std::optional<QRect> topmostWindowFrame(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display.isEmpty() ? nullptr : name.constData()));
    if (!d)
        return std::nullopt;
    // A window may vanish while it is looked at; its errors must not end the program.
    const X11ErrorTrap trap(d.get());
    const Window root = DefaultRootWindow(d.get());
    Window target = activeWindow(d.get(), root);
    if (target == None)
        target = highestWindow(d.get(), root);
    std::optional<QRect> frame;
    if (target != None) {
        XWindowAttributes a{};
        const Window top = topLevelOf(d.get(), root, target);
        if (top != None && XGetWindowAttributes(d.get(), top, &a))
            frame = QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
    }
    return frame;
}

} // namespace platform
