/*
 * Compares two pictures by their PSNR over the R, G and B bytes. A received picture is matched to
 * the test pattern by reading the frame index it carries, redrawing that frame at the picture's
 * size and comparing the two.
 */
#include "video/PatternQuality.h"

#include "platform/camera/TestPattern.h"

#include <cmath>

namespace video {

std::optional<double> psnr(const QImage& picture, const QImage& reference) {
    if (picture.isNull() || picture.size() != reference.size())
        return std::nullopt;
    // Both pictures are brought to 3 bytes per pixel, so 32-bit inputs lose their fourth byte
    // before comparing.
    const QImage a = picture.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* pa = a.constScanLine(y);
        const std::uint8_t* pb = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i) {
            const int d = int(pa[i]) - int(pb[i]);
            squares += double(d) * d;
        }
    }
    // The mean runs over every colour byte: an mse of 65.025 gives 10·log10(65025 / 65.025) = 30
    // dB.
    const double mse = squares / (double(a.width()) * a.height() * 3);
    // Identical pictures would give an infinite value, so 99 stands in for it.
    if (mse <= 0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

QImage testPatternImage(std::uint32_t frame, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    if (!image.isNull())
        platform::drawTestPattern(frame, width, height, image.bits(), int(image.bytesPerLine()));
    return image;
}

std::optional<TPatternMatch> matchTestPattern(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const auto frame =
        platform::readTestPatternIndex(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), 3);
    if (!frame)
        return std::nullopt;
    // The sizes match here, so only a null picture could leave no value, and that reads as 0.
    const auto value = psnr(rgb, testPatternImage(*frame, rgb.width(), rgb.height()));
    return TPatternMatch{*frame, value.value_or(0)};
}

} // namespace video
