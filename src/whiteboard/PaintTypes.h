#pragma once
// Small types shared by the paint objects, the board scene and the paint box: kinds, modes, colours, fonts,
// Windows-style rectangles and the whiteboard's rounding. QtGui only.

#include <QColor>
#include <QFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace whiteboard {

/// The code of a paint object's kind; it travels widened to 32 bits. 9 is unassigned, 12 is the box's "no tool".
enum class TPaintObjectKind : std::uint8_t {
    pkLine = 0,
    pkRectangle = 1,
    pkEllipse = 2,
    pkText = 3,
    pkRoundRect = 4,
    pkImage = 5,
    pkFrame = 6,
    pkPencil = 7,
    pkHighlighter = 8,
    pkFilledRectangle = 10,
    pkFilledEllipse = 11,
    pkNone = 12,
    pkCoordSystem = 13,
};

inline bool isFreehand(TPaintObjectKind k) {
    return k == TPaintObjectKind::pkPencil || k == TPaintObjectKind::pkHighlighter;
}

/// What the paint box is doing with the mouse.
enum class TMode { tmBrowse, tmPaint, tmPointer, tmMultipleEraser };
/// The drag that a mouse-up ends: none, a move or a resize.
enum class TMouseMode { mmNone, mmPosit, mmSize };

/// 0x00BBGGRR for an RGB colour, 0xFF0000nn for system colour nn.
using TColor = std::uint32_t;
inline constexpr TColor kColorBlack = 0x000000;
inline constexpr TColor kColorWhite = 0xFFFFFF;
inline constexpr TColor kColorRed = 0x0000FF;
inline constexpr TColor kColorBlue = 0xFF0000;
inline constexpr TColor kColorMaroon = 0x000080;
inline constexpr TColor kSysBtnShadow = 0xFF000010;
inline constexpr TColor kSysBtnHighlight = 0xFF000014;

/// Resolves a colour value, system colours through a fixed table of the classic defaults so that every
/// participant sees a board in the same colours.
QColor toQColor(TColor c);
/// The colour value of an opaque RGB colour.
inline TColor fromRgb(int r, int g, int b) {
    return static_cast<TColor>(r & 0xFF) | static_cast<TColor>(g & 0xFF) << 8 | static_cast<TColor>(b & 0xFF) << 16;
}

/// Rounds to the nearest integer with halves to the even neighbour, as everything on the whiteboard does;
/// saturates at the ends of the int range so that hostile coordinates cannot overflow.
inline int roundEven(double v) {
    if (!(v == v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

/// Clamps a wide intermediate to the int range (edges and handles of objects with extreme coordinates).
inline int saturate(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// Windows rectangle semantics: right and bottom are outside; a rectangle with all four zero is "absent".
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool isZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    bool contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TRect&) const = default;
};

/// The pixel density the fonts of the board are measured in; board units are pixels of a 96 dpi screen.
inline constexpr int kFontPixelsPerInch = 96;

/// Windows MulDiv: a × b ÷ c rounded half away from zero.
int mulDiv(int a, int b, int c);

/// Font of a text object, with the fields that travel in the object's stream. Size and height are linked as on
/// Windows: setting one sets the other.
struct TObjectFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 12; ///< points
    int Charset = 1;
    TColor Color = kColorBlack;
    int Height = -16; ///< pixels, negative for character height
    int Pitch = 0;    ///< 0 default, 1 variable, 2 fixed
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    void setSize(int points);
    void setHeight(int pixels);
    /// The font for drawing at the given point size (the object's size times the scale factor).
    QFont toQFont(int points) const;
    bool operator==(const TObjectFont&) const = default;
};

} // namespace whiteboard
