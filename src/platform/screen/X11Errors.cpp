/*
 * Counts X errors in a process-wide counter while a trap lives; each XSync settles earlier
 * requests first, so the count covers only requests made inside the trap.
 */
#include "platform/screen/X11Errors.h"

namespace platform {
namespace {

int g_errors = 0;

int recordError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    XSync(m_display, False);
    g_errors = 0;
    m_previous = XSetErrorHandler(recordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
}

bool X11ErrorTrap::failed() {
    XSync(m_display, False);
    return g_errors != 0;
}

} // namespace platform
