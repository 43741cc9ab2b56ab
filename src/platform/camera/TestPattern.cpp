/*
 * Draws the synthetic camera's picture and reads back the frame number coded in its top rows. A
 * 24-bit word (sync, number, nibble-sum check) is laid out top bit first across two rows of 12
 * black or white cells. drawTestPattern paints the background below the code band, then the cells.
 * readTestPatternIndex compares the middle of each cell with mid-grey and accepts the word only
 * when sync and check agree. Both sides share cellHeight and cellLeft so their grids line up.
 */
#include "platform/camera/TestPattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

// The code: two rows of 12 cells. 4 sync bits, 16 bits of the frame number, 4 check bits.
constexpr int kCellsPerRow = 12;
constexpr int kCodeRows = 2;
constexpr int kCodeBits = kCellsPerRow * kCodeRows;
constexpr std::uint32_t kSync = 0b1010;
constexpr int kMinCodeWidth = 48;
constexpr int kMinCodeHeight = 24;

// One twelfth of the height, at least 4 rows: 240 rows give 20-row cells and a 40-row code band.
int cellHeight(int height) {
    return std::max(4, height / 12);
}

// The 4-bit check: the sum of the number's nibbles, so a single wrong cell never passes.
std::uint32_t check(std::uint32_t number) {
    // E.g. 0x1234 gives 1 + 2 + 3 + 4 = 10.
    return ((number & 0xF) + ((number >> 4) & 0xF) + ((number >> 8) & 0xF) + ((number >> 12) & 0xF)) & 0xF;
}

std::uint32_t codeWord(std::uint32_t number) {
    // Bits 23 to 20 hold the sync, 19 to 4 the number, 3 to 0 the check; for 0x1234 the word is
    // 0xA1234A.
    return (kSync << 20) | ((number & 0xFFFF) << 4) | check(number);
}

bool codeBit(std::uint32_t word, int bit) {
    // Bit 0 is the word's top bit, so the top-left cell carries the first sync bit.
    return ((word >> (kCodeBits - 1 - bit)) & 1) != 0;
}

// Cell edges spread the width evenly, so no pixel column is left over.
int cellLeft(int width, int column) {
    // E.g. width 100: column 1 starts at 8, column 2 at 16, and column 12 ends at 100.
    return column * width / kCellsPerRow;
}

std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void drawBackground(std::uint32_t index, int width, int height, std::uint8_t* rgb, int stride) {
    // When a code will be drawn, the background skips its rows and leaves them to the cells.
    const int top = width >= kMinCodeWidth && height >= kMinCodeHeight ? kCodeRows * cellHeight(height) : 0;
    // One full drift across the picture every 256 frames.
    const double phase = double(index % 256) / 256.0;
    const int boxSize = std::max(4, height / 4);
    const int travel = std::max(1, width - boxSize);
    // boxX moves 2 pixels a frame through 0 to 2 * travel - 1; the second half is mirrored, so the
    // box bounces between the edges.
    const int boxX = int((index * 2) % std::uint32_t(2 * travel));
    const int boxLeft = boxX < travel ? boxX : 2 * travel - boxX;
    const int boxTop = top + (height - top - boxSize) / 2;
    // Red follows x, blue follows y, green both: sin(a + b) from per-column and per-row tables, so a frame
    // costs width + height sines, not three per pixel.
    std::vector<double> sinX(width), cosX(width);
    for (int x = 0; x < width; ++x) {
        const double a = 2 * M_PI * (double(x) / width - phase);
        sinX[x] = std::sin(a);
        cosX[x] = std::cos(a);
    }
    for (int y = top; y < height; ++y) {
        std::uint8_t* row = rgb + std::size_t(y) * stride;
        const double fy = double(y) / height;
        const double b = 2 * M_PI * (fy / 2 + 1.0 / 3);
        const double sinB = std::sin(b);
        const double cosB = std::cos(b);
        const std::uint8_t blue = clampByte(int(128 + 100 * std::cos(2 * M_PI * fy)));
        const bool boxRow = y >= boxTop && y < boxTop + boxSize;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + 3 * x;
            if (boxRow && x >= boxLeft && x < boxLeft + boxSize) {
                p[0] = 230;
                p[1] = 200;
                p[2] = 40;
                continue;
            }
            p[0] = clampByte(int(128 + 100 * sinX[x]));
            p[1] = clampByte(int(128 + 100 * (sinX[x] * cosB + cosX[x] * sinB)));
            p[2] = blue;
        }
    }
}

} // namespace

void drawTestPattern(std::uint32_t index, int width, int height, std::uint8_t* rgb, int stride) {
    if (width <= 0 || height <= 0)
        return;
    // Reduced first so the drawn number fits the code's 16 bits.
    index %= kTestPatternPeriod;
    drawBackground(index, width, height, rgb, stride);
    if (width < kMinCodeWidth || height < kMinCodeHeight)
        return;
    const std::uint32_t word = codeWord(index);
    const int ch = cellHeight(height);
    for (int bit = 0; bit < kCodeBits; ++bit) {
        const int column = bit % kCellsPerRow;
        const int top = (bit / kCellsPerRow) * ch;
        // Each cell is all black or all white in every channel, which is why the reader can ignore
        // channel order.
        const std::uint8_t value = codeBit(word, bit) ? 255 : 0;
        for (int y = top; y < top + ch; ++y)
            std::fill(rgb + std::size_t(y) * stride + 3 * cellLeft(width, column),
                      rgb + std::size_t(y) * stride + 3 * cellLeft(width, column + 1), value);
    }
}

std::optional<std::uint32_t> readTestPatternIndex(const std::uint8_t* pixels, int width, int height, int stride,
                                                  int bytesPerPixel) {
    if (!pixels || width < kMinCodeWidth || height < kMinCodeHeight || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        stride < width * bytesPerPixel)
        return std::nullopt;
    const int ch = cellHeight(height);
    std::uint32_t word = 0;
    for (int bit = 0; bit < kCodeBits; ++bit) {
        const int column = bit % kCellsPerRow;
        const int left = cellLeft(width, column);
        const int right = cellLeft(width, column + 1);
        const int top = (bit / kCellsPerRow) * ch;
        // The middle half of the cell: compression smears its edges.
        const int x0 = left + (right - left) / 4;
        const int x1 = right - (right - left) / 4;
        const int y0 = top + ch / 4;
        const int y1 = top + ch - ch / 4;
        std::uint64_t sum = 0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = pixels + std::size_t(y) * stride + std::size_t(x) * bytesPerPixel;
                sum += p[0] + p[1] + p[2];
                ++count;
            }
        // A cell counts as white when its mean over R, G and B exceeds 128; an empty sample area
        // counts as black.
        word = (word << 1) | (count > 0 && sum > std::uint64_t(count) * 3 * 128 ? 1u : 0u);
    }
    const std::uint32_t number = (word >> 4) & 0xFFFF;
    // Rejects a picture without the 1010 sync, or whose check does not match its number.
    if ((word >> 20) != kSync || (word & 0xF) != check(number))
        return std::nullopt;
    return number;
}

} // namespace platform
