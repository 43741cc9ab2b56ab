#include "whiteboard/PaintTypes.h"

#include <array>
#include <cstdlib>

namespace whiteboard {

namespace {

// Classic default system colours, index = Windows colour index, 0xRRGGBB.
constexpr std::array<std::uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0,
};

} // namespace

QColor toQColor(TColor c) {
    if (c & 0x80000000u) {
        const std::size_t index = c & 0xFF;
        return index < kSystemColors.size() ? QColor(QRgb(kSystemColors[index])) : QColor(Qt::black);
    }
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t q = (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<std::int64_t>(c)));
    return saturate((p < 0) != (c < 0) ? -q : q);
}

void TObjectFont::setSize(int points) {
    Size = points;
    Height = saturate(-static_cast<std::int64_t>(mulDiv(points, kFontPixelsPerInch, 72)));
}

void TObjectFont::setHeight(int pixels) {
    Height = pixels;
    // A zero height means "default" on Windows; keep the size then rather than turning it into 0 points.
    if (pixels != 0)
        Size = mulDiv(saturate(std::llabs(static_cast<std::int64_t>(pixels))), 72, kFontPixelsPerInch);
}

QFont TObjectFont::toQFont(int points) const {
    QFont f(Name);
    // Received fonts are bounded like pens: nothing on a board is drawn taller than a screen is wide.
    f.setPixelSize(std::clamp(mulDiv(std::max(points, 0), kFontPixelsPerInch, 72), 1, 4096));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    if (Pitch == 2)
        f.setStyleHint(QFont::TypeWriter);
    return f;
}

} // namespace whiteboard
