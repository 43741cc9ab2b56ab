#include "platform/screen/InputInjector.h"

#include "platform/screen/ProgramObject.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

TProgramObject<InputInjector> g_injector;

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
    return g_injector.get([]() -> std::shared_ptr<InputInjector> {
        // Under Wayland, XTest reaches only Xwayland's own clients: injecting there would do nothing visible.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return makePortalInputInjector();
        return makeX11InputInjector();
    });
}

void setInputInjector(std::shared_ptr<InputInjector> injector) {
    g_injector.set(std::move(injector));
}

} // namespace platform
