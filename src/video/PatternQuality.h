#pragma once
// How closely a received picture matches what was sent, when the sender's camera was the test pattern: the
// picture's code says which pattern frame it came from, that frame is drawn again here, and the two are
// compared by their peak signal-to-noise ratio. Used by the tests and by the bot's "watch".

#include <QImage>

#include <cstdint>
#include <optional>

namespace video {

/// PSNR in dB of picture against reference over R, G and B (any 24- or 32-bit formats of the same size);
/// 99 for identical pictures, nothing for pictures of different sizes.
std::optional<double> psnr(const QImage& picture, const QImage& reference);

struct TPatternMatch {
    std::uint32_t frame = 0; ///< the pattern frame the picture carries
    double psnr = 0;         ///< against that frame, drawn at the picture's size
};
/// Nothing when the picture carries no test-pattern code.
std::optional<TPatternMatch> matchTestPattern(const QImage& picture);

/// The pattern frame as an RGB 24 picture.
QImage testPatternImage(std::uint32_t frame, int width, int height);

} // namespace video
