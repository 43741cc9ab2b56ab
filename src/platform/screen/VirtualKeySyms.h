#pragma once
// Windows virtual-key codes, as remote-control records carry them, to the keysyms that X11 and the desktop portal
// inject: letters and digits as their unshifted symbols, punctuation as on a US keyboard, the keypad, function,
// editing and modifier keys by name. A shifted character is typed as Shift and then its key, so the unshifted
// symbol is the right one. Plain values, no Xlib.

#include <cstdint>

namespace platform {

/// The keysym of a virtual key; 0 (NoSymbol) for a key that has none here.
std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey);

} // namespace platform
