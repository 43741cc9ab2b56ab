/*
 * Builds a 256-entry table from virtual-key code to keysym at compile time and answers lookups by
 * plain indexing. Entries the table never sets stay 0, which the header calls NoSymbol.
 */
#include "platform/screen/VirtualKeySyms.h"

#include <X11/keysym.h>

#include <array>

namespace platform {
namespace {

// Runs of keys rely on keysym.h numbering the digits, the letters, the keypad digits and F1 to F24
// consecutively, so one loop covers each run; for example index 0x43 gets XK_a + 2. Several codes
// share a keysym: 0x2A and 0x2C both give XK_Print, and 0x10 and 0xA0 both give XK_Shift_L.
constexpr std::array<std::uint32_t, 256> makeKeysyms() {
    std::array<std::uint32_t, 256> k{};
    k[0x08] = XK_BackSpace;
    k[0x09] = XK_Tab;
    k[0x0C] = XK_Clear;
    k[0x0D] = XK_Return;
    k[0x10] = XK_Shift_L;
    k[0x11] = XK_Control_L;
    k[0x12] = XK_Alt_L;
    k[0x13] = XK_Pause;
    k[0x14] = XK_Caps_Lock;
    k[0x1B] = XK_Escape;
    k[0x20] = XK_space;
    k[0x21] = XK_Prior;
    k[0x22] = XK_Next;
    k[0x23] = XK_End;
    k[0x24] = XK_Home;
    k[0x25] = XK_Left;
    k[0x26] = XK_Up;
    k[0x27] = XK_Right;
    k[0x28] = XK_Down;
    k[0x29] = XK_Select;
    k[0x2A] = XK_Print;
    k[0x2B] = XK_Execute;
    k[0x2C] = XK_Print;
    k[0x2D] = XK_Insert;
    k[0x2E] = XK_Delete;
    k[0x2F] = XK_Help;
    for (int i = 0; i < 10; ++i)
        k[0x30 + i] = XK_0 + i;
    for (int i = 0; i < 26; ++i)
        k[0x41 + i] = XK_a + i;
    k[0x5B] = XK_Super_L;
    k[0x5C] = XK_Super_R;
    k[0x5D] = XK_Menu;
    for (int i = 0; i < 10; ++i)
        k[0x60 + i] = XK_KP_0 + i;
    k[0x6A] = XK_KP_Multiply;
    k[0x6B] = XK_KP_Add;
    k[0x6C] = XK_KP_Separator;
    k[0x6D] = XK_KP_Subtract;
    k[0x6E] = XK_KP_Decimal;
    k[0x6F] = XK_KP_Divide;
    for (int i = 0; i < 24; ++i)
        k[0x70 + i] = XK_F1 + i;
    k[0x90] = XK_Num_Lock;
    k[0x91] = XK_Scroll_Lock;
    k[0xA0] = XK_Shift_L;
    k[0xA1] = XK_Shift_R;
    k[0xA2] = XK_Control_L;
    k[0xA3] = XK_Control_R;
    k[0xA4] = XK_Alt_L;
    k[0xA5] = XK_Alt_R;
    k[0xBA] = XK_semicolon;
    k[0xBB] = XK_equal;
    k[0xBC] = XK_comma;
    k[0xBD] = XK_minus;
    k[0xBE] = XK_period;
    k[0xBF] = XK_slash;
    k[0xC0] = XK_grave;
    k[0xDB] = XK_bracketleft;
    k[0xDC] = XK_backslash;
    k[0xDD] = XK_bracketright;
    k[0xDE] = XK_apostrophe;
    k[0xE2] = XK_less; // the extra key of 102-key keyboards
    return k;
}

constexpr std::array<std::uint32_t, 256> kKeysyms = makeKeysyms();

} // namespace

// A uint8_t can only be 0 to 255, so the index never leaves the table.
std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey) {
    return kKeysyms[virtualKey];
}

} // namespace platform
