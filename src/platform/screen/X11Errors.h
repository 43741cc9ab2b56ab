#pragma once
// Xlib reports protocol errors to one process-wide handler, whose default ends the program. While a trap lives,
// errors are recorded instead, so a failed request (a shared-memory attach refused by a remote display, a
// picture of a vanished window) becomes a result. Main thread only, like every Xlib call of the platform layer.

#include <X11/Xlib.h>

namespace platform {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    /// Waits for the server to answer every request made so far, then says whether any of them failed.
    bool failed();

private:
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace platform
