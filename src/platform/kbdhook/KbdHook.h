#pragma once
// The interface of the push-to-talk hook plugin, libaulora-kbdhook.so. The program loads it at run time
// (dlopen), so it runs without it; the plugin reports every key press and release of the X display, whichever
// window has the focus. Kept to plain C types: the plugin and the program meet only here.

#include <cstdint>

namespace platform::kbdhook {

/// Key data bits: bit 30 on a press of a key already down (auto-repeat) and on every release, bit 31 (the sign)
/// on a release; the scan code in bits 16..23 and a repeat count of 1 below.
inline constexpr std::uint32_t kRepeatBit = 1u << 30;
inline constexpr std::uint32_t kReleaseBit = 1u << 31;

inline std::int32_t keyData(bool pressed, bool repeat, int scanCode) {
    std::uint32_t data = 1u | (std::uint32_t(scanCode & 0xFF) << 16);
    if (repeat || !pressed)
        data |= kRepeatBit;
    if (!pressed)
        data |= kReleaseBit;
    return static_cast<std::int32_t>(data);
}

} // namespace platform::kbdhook

// The plugin is built with hidden symbols; these two are its whole interface.
#define AULORA_KBDHOOK_EXPORT __attribute__((visibility("default")))

extern "C" {

/// Receives one key: a Windows virtual-key code (17 = Ctrl, 16 = Shift, 27 = Esc, 65 = 'A' ...) and its key data.
/// Called on the plugin's own thread.
typedef void (*AuloraKeyReport)(void* context, int virtualKey, std::int32_t keyData);

/// Starts reporting the keys of the display named by DISPLAY. 1 on success; 0 without a display, without
/// XInput 2, or while already hooked.
AULORA_KBDHOOK_EXPORT int HookKeyboard(AuloraKeyReport report, void* context);
/// Stops reporting and waits for the plugin's thread: no report runs after it returns.
AULORA_KBDHOOK_EXPORT void UnHookKeyboard(void);
}
