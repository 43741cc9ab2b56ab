#include "platform/screen/ScreenGrabber.h"

namespace platform {

std::unique_ptr<ScreenGrabber> makePortalScreenGrabber() {
    return nullptr;
}

} // namespace platform
