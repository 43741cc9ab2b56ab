#include "platform/screen/InputInjector.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {
namespace {

std::mutex g_injectorMutex;
std::shared_ptr<InputInjector> g_injector;
bool g_injectorMade = false;

} // namespace

int absoluteToPixel(std::int32_t coordinate, int extent) {
    if (extent <= 0)
        return 0;
    const double pixel = std::nearbyint(double(coordinate) * extent / 65535.0);
    return static_cast<int>(std::clamp(pixel, 0.0, double(extent - 1)));
}

bool RecordingInputInjector::mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t wheel) {
    events.push_back({.mouse = true, .flags = flags, .x = x, .y = y, .wheel = wheel});
    return true;
}

bool RecordingInputInjector::key(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags) {
    events.push_back({.mouse = false, .flags = flags, .virtualKey = virtualKey, .scanCode = scanCode});
    return true;
}

std::shared_ptr<InputInjector> inputInjector() {
    std::lock_guard lock(g_injectorMutex);
    if (!g_injectorMade) {
        g_injectorMade = true;
        // Under Wayland, XTest reaches only Xwayland's own clients: injecting there would do nothing visible.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            g_injector = makePortalInputInjector();
        else
            g_injector = makeX11InputInjector();
    }
    return g_injector;
}

void setInputInjector(std::shared_ptr<InputInjector> injector) {
    std::lock_guard lock(g_injectorMutex);
    g_injector = std::move(injector);
    g_injectorMade = true;
}

} // namespace platform
