#pragma once
// Mouse and keyboard events injected into the local desktop as if they came from its own devices: what remote
// control does on the sharer's side. The events arrive as the peer speaks them, in the terms of Windows'
// mouse_event and keybd_event: mouse flags with absolute coordinates spread 0..65535 over the screen, and
// Windows virtual-key codes, which each backend translates (X11: a table of keysyms, then XTest).
//
// Threads: an injector belongs to the thread that created it (the main thread, where frames are dispatched).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class InputInjector {
public:
    virtual ~InputInjector() = default;

    virtual std::string name() const = 0;
    /// mouse_event: flags (move 0x1, left 0x2/0x4, right 0x8/0x10, middle 0x20/0x40, absolute 0x8000), x and y
    /// (0..65535 over the screen when absolute; values beyond stay at the edge), wheel data. False when nothing
    /// could be injected.
    virtual bool mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t wheel) = 0;
    /// keybd_event: a Windows virtual-key code, its scan code, flags (2 = key up). False for a key the backend
    /// has no key for.
    virtual bool key(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags) = 0;
};

/// Screen pixel of an absolute coordinate 0..65535 on an axis `extent` pixels long, kept on the screen.
int absoluteToPixel(std::int32_t coordinate, int extent);

/// XTest on an X display (empty: $DISPLAY); nullptr when it cannot be opened or lacks XTest.
std::unique_ptr<InputInjector> makeX11InputInjector(const std::string& display = {});

/// One event as an injector received it.
struct InjectedInput {
    bool mouse = false;
    std::int32_t flags = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t wheel = 0;
    std::uint8_t virtualKey = 0;
    std::uint8_t scanCode = 0;
    bool operator==(const InjectedInput&) const = default;
};

/// Keeps what it is given instead of injecting it (tests, and the bot, which has no desktop to drive).
class RecordingInputInjector : public InputInjector {
public:
    std::string name() const override { return "recording"; }
    bool mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t wheel) override;
    bool key(std::uint8_t virtualKey, std::uint8_t scanCode, std::int32_t flags) override;

    std::vector<InjectedInput> events;
};

class PortalSession;
/// The desktop portal's RemoteDesktop, on the program's portal session (the one the portal screen grabber
/// shares) or the one given (Wayland sessions).
std::unique_ptr<InputInjector> makePortalInputInjector(std::shared_ptr<PortalSession> session = nullptr);

/// The program's injector, made on first use from the environment like the screen grabber: the portal when
/// WAYLAND_DISPLAY is set, X11 otherwise; null when neither is there.
std::shared_ptr<InputInjector> inputInjector();
/// Replaces the program's injector (the bot, tests).
void setInputInjector(std::shared_ptr<InputInjector> injector);

} // namespace platform
