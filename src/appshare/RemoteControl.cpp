/*
 * Maps viewer geometry and Qt input onto what the peer reads. fittedSize scales a picture to a
 * surface, and buttonFlags and mouseRecord build mouse records in range units over the displayed
 * frame. frameToScreenAbsolute moves such a point from the captured rectangle onto the whole
 * screen. virtualKeyFor and then scanCodeFor turn a Qt key into a virtual-key code, and that into
 * a scan code, through two tables built once. A 0 from buttonFlags makes mouseRecord give nothing;
 * 0 also means no code for both key functions, and scanCodeFor(0) is 0.
 */
#include "appshare/RemoteControl.h"

#include "appshare/ShareSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace appshare {
namespace {

using Flags = wire::InputRecord;

// Built on the first call only, because C++ runs a function-local static's initialiser once even
// when threads make the first call together. Several Qt keys share a code, so a lookup result
// never tells them apart.
const std::unordered_map<int, std::uint8_t>& keyTable() {
    static const std::unordered_map<int, std::uint8_t> table = [] {
        std::unordered_map<int, std::uint8_t> t = {
            {Qt::Key_Backspace, 0x08},
            {Qt::Key_Tab, 0x09},
            {Qt::Key_Backtab, 0x09},
            {Qt::Key_Clear, 0x0C},
            {Qt::Key_Return, 0x0D},
            {Qt::Key_Enter, 0x0D},
            {Qt::Key_Shift, 0x10},
            {Qt::Key_Control, 0x11},
            {Qt::Key_Alt, 0x12},
            {Qt::Key_Pause, 0x13},
            {Qt::Key_CapsLock, 0x14},
            {Qt::Key_Escape, 0x1B},
            {Qt::Key_Space, 0x20},
            {Qt::Key_PageUp, 0x21},
            {Qt::Key_PageDown, 0x22},
            {Qt::Key_End, 0x23},
            {Qt::Key_Home, 0x24},
            {Qt::Key_Left, 0x25},
            {Qt::Key_Up, 0x26},
            {Qt::Key_Right, 0x27},
            {Qt::Key_Down, 0x28},
            {Qt::Key_Select, 0x29},
            {Qt::Key_Print, 0x2C},
            {Qt::Key_Insert, 0x2D},
            {Qt::Key_Delete, 0x2E},
            {Qt::Key_Help, 0x2F},
            {Qt::Key_Meta, 0x5B},
            {Qt::Key_Super_L, 0x5B},
            {Qt::Key_Super_R, 0x5C},
            {Qt::Key_Menu, 0x5D},
            {Qt::Key_NumLock, 0x90},
            {Qt::Key_ScrollLock, 0x91},
            {Qt::Key_AltGr, 0xA5},
            // Punctuation, unshifted and shifted, as on a US keyboard.
            {Qt::Key_Semicolon, 0xBA},
            {Qt::Key_Colon, 0xBA},
            {Qt::Key_Equal, 0xBB},
            {Qt::Key_Plus, 0xBB},
            {Qt::Key_Comma, 0xBC},
            {Qt::Key_Less, 0xBC},
            {Qt::Key_Minus, 0xBD},
            {Qt::Key_Underscore, 0xBD},
            {Qt::Key_Period, 0xBE},
            {Qt::Key_Greater, 0xBE},
            {Qt::Key_Slash, 0xBF},
            {Qt::Key_Question, 0xBF},
            {Qt::Key_QuoteLeft, 0xC0},
            {Qt::Key_AsciiTilde, 0xC0},
            {Qt::Key_BracketLeft, 0xDB},
            {Qt::Key_BraceLeft, 0xDB},
            {Qt::Key_Backslash, 0xDC},
            {Qt::Key_Bar, 0xDC},
            {Qt::Key_BracketRight, 0xDD},
            {Qt::Key_BraceRight, 0xDD},
            {Qt::Key_Apostrophe, 0xDE},
            {Qt::Key_QuoteDbl, 0xDE},
            // Shifted digits.
            {Qt::Key_Exclam, 0x31},
            {Qt::Key_At, 0x32},
            {Qt::Key_NumberSign, 0x33},
            {Qt::Key_Dollar, 0x34},
            {Qt::Key_Percent, 0x35},
            {Qt::Key_AsciiCircum, 0x36},
            {Qt::Key_Ampersand, 0x37},
            {Qt::Key_Asterisk, 0x38},
            {Qt::Key_ParenLeft, 0x39},
            {Qt::Key_ParenRight, 0x30},
        };
        // Each contiguous Qt range maps onto a contiguous run of codes, so Key_A + 2 gets 0x41 + 2
        // = 0x43; the last loop covers F1 through F24.
        for (int i = 0; i < 26; ++i)
            t[Qt::Key_A + i] = std::uint8_t(0x41 + i);
        for (int i = 0; i < 10; ++i)
            t[Qt::Key_0 + i] = std::uint8_t(0x30 + i);
        for (int i = 0; i < 24; ++i)
            t[Qt::Key_F1 + i] = std::uint8_t(0x70 + i);
        return t;
    }();
    return table;
}

// The numeric keypad's own codes.
std::uint8_t keypadKey(int qtKey) {
    // Keypad digits map by offset, so Key_7 gives 0x67. Comma shares Period's code, and any other
    // key returns 0 so that virtualKeyFor falls back to the main table.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return std::uint8_t(0x60 + qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        return 0;
    }
}

// Indexed by virtual-key code and built at compile time; slots never written stay 0, which is the
// answer for no scan code. The digit loop gives keys 0x31..0x39 the codes 0x02..0x0A. Key 0x30 is
// set on its own because its code, 0x0B, follows key 0x39's rather than coming before key 0x31's.
constexpr std::array<std::uint8_t, 256> makeScanCodes() {
    std::array<std::uint8_t, 256> s{};
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                          0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        s[0x41 + i] = letters[i];
    for (int i = 1; i <= 9; ++i)
        s[0x30 + i] = std::uint8_t(0x01 + i);
    s[0x30] = 0x0B;
    constexpr std::uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i)
        s[0x60 + i] = keypad[i];
    for (int i = 0; i < 10; ++i)
        s[0x70 + i] = std::uint8_t(0x3B + i);
    s[0x7A] = 0x57;
    s[0x7B] = 0x58;
    const std::pair<int, int> rest[] = {
        {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x13, 0x45},
        {0x14, 0x3A}, {0x1B, 0x01}, {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F}, {0x24, 0x47},
        {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50}, {0x2C, 0x54}, {0x2D, 0x52}, {0x2E, 0x53},
        {0x5B, 0x5B}, {0x5C, 0x5C}, {0x5D, 0x5D}, {0x6A, 0x37}, {0x6B, 0x4E}, {0x6D, 0x4A}, {0x6E, 0x53},
        {0x6F, 0x35}, {0x90, 0x45}, {0x91, 0x46}, {0xA0, 0x2A}, {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x1D},
        {0xA4, 0x38}, {0xA5, 0x38}, {0xBA, 0x27}, {0xBB, 0x0D}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34},
        {0xBF, 0x35}, {0xC0, 0x29}, {0xDB, 0x1A}, {0xDC, 0x2B}, {0xDD, 0x1B}, {0xDE, 0x28}, {0xE2, 0x56},
    };
    for (auto [vk, scan] : rest)
        s[std::size_t(vk)] = std::uint8_t(scan);
    return s;
}

constexpr std::array<std::uint8_t, 256> kScanCodes = makeScanCodes();

} // namespace

QSize fittedSize(const QSize& picture, const QSize& surface) {
    if (picture.isEmpty())
        return surface;
    // The ratios stay single precision and are widened only for the product. For 1600 x 900 on 800
    // x 600, ex 0.5 < ey 0.667, giving 800 x roundEven(0.5 x 900) = 800 x 450. For 800 x 600 on
    // 1000 x 600, ex 1.25 >= ey 1, giving 800 x 600.
    const float ex = float(surface.width()) / float(picture.width());
    const float ey = float(surface.height()) / float(picture.height());
    if (ex >= ey)
        return QSize(roundEven(picture.width() * double(ey)), surface.height());
    return QSize(surface.width(), roundEven(double(ex) * picture.height()));
}

std::int32_t buttonFlags(Qt::MouseButton button, bool down) {
    switch (button) {
    case Qt::LeftButton:
        return Flags::kAbsolute | (down ? Flags::kLeftDown : Flags::kLeftUp);
    case Qt::RightButton:
        return Flags::kAbsolute | (down ? Flags::kRightDown : Flags::kRightUp);
    case Qt::MiddleButton:
        return Flags::kAbsolute | (down ? Flags::kMiddleDown : Flags::kMiddleUp);
    default:
        return 0;
    }
}

std::optional<wire::InputRecord> mouseRecord(const QPoint& p, const QSize& displayed, std::int32_t flags) {
    // An empty displayed size has no scale, and flags 0 is what buttonFlags returns for an
    // unsupported button.
    if (displayed.isEmpty() || flags == 0)
        return std::nullopt;
    const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < displayed.width() && p.y() < displayed.height();
    // Only moves are dropped outside the frame: if a release made there were not sent, the peer's
    // button would stay down.
    if ((flags & Flags::kMouseMove) && !inside)
        return std::nullopt;
    // The range is divided before multiplying. With range 65535, Dw 640 and px 128: 65535 / 640 =
    // 102.3984375, times 128 = 13107.
    const int x = roundEven(double(Flags::kCoordinateRange) / displayed.width() * p.x());
    const int y = roundEven(double(Flags::kCoordinateRange) / displayed.height() * p.y());
    return wire::InputRecord::mouse(flags, x, y);
}

QPoint frameToScreenAbsolute(const QPoint& frameAbsolute, const QRect& capture, const QRect& screen) {
    // An empty rectangle gives no extent to scale by, so the point passes through unchanged.
    if (capture.isEmpty() || screen.isEmpty())
        return frameAbsolute;
    constexpr double kRange = Flags::kCoordinateRange;
    // The value first becomes a pixel offset from the screen's start, then range units over the
    // screen extent, rounded in the current rounding mode and clamped to -range..2 x range. With
    // range 65535, a capture from 960 and 960 wide, and a screen from 0 and 1920 wide: value 0
    // gives pixel 960, and 960 x 65535 / 1920 = 32767.5, which rounds to 32768 in the default
    // mode.
    auto axis = [&](int value, int captureStart, int captureExtent, int screenStart, int screenExtent) {
        const double pixel = captureStart - screenStart + value * double(captureExtent) / kRange;
        return static_cast<int>(std::clamp(std::nearbyint(pixel * kRange / screenExtent), -kRange, 2 * kRange));
    };
    return {axis(frameAbsolute.x(), capture.left(), capture.width(), screen.left(), screen.width()),
            axis(frameAbsolute.y(), capture.top(), capture.height(), screen.top(), screen.height())};
}

std::uint8_t virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Keypad keys share Qt values with main keys, so the modifier is checked first; a key without
    // a keypad code falls through to the table.
    if (modifiers & Qt::KeypadModifier) {
        if (const std::uint8_t k = keypadKey(qtKey))
            return k;
    }
    const auto& table = keyTable();
    const auto it = table.find(qtKey);
    return it == table.end() ? 0 : it->second;
}

std::uint8_t scanCodeFor(std::uint8_t virtualKey) {
    return kScanCodes[virtualKey];
}

} // namespace appshare
