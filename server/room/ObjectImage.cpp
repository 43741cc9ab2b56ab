#include "server/room/ObjectImage.h"

namespace roomd {

namespace {

// Fixed-size runs of the stream around its two texts (the text and the font name) and the freehand points.
// Object id and user id:
constexpr std::size_t kBeforeKind = 8;
// Kind, rectangle, reserved flag, pen width:
constexpr std::size_t kKindToTexts = 4 + 16 + 1 + 4;
// Five font numbers, four style flags, corner radius, framed flag, pen and fill colours, reserved, word wrap:
constexpr std::size_t kAfterTexts = 20 + 4 + 4 + 1 + 12 + 1;
// Only freehand kinds carry points:
constexpr std::int32_t kPencil = 7;
constexpr std::int32_t kHighlighter = 8;

} // namespace

std::optional<std::size_t> pictureFlagOffset(std::span<const std::uint8_t> stream) {
    try {
        wire::ByteReader r(stream);
        r.skip(kBeforeKind);
        const std::int32_t kind = r.i32();
        r.skip(kKindToTexts - 4);
        for (int text = 0; text < 2; ++text) {
            const std::int32_t n = r.i32();
            if (n > 0)
                r.skip(static_cast<std::size_t>(n));
        }
        r.skip(kAfterTexts);
        if (kind == kPencil || kind == kHighlighter) {
            const std::int32_t points = r.i32();
            if (points < 0 || static_cast<std::size_t>(points) > r.remaining() / 8)
                return std::nullopt;
            r.skip(static_cast<std::size_t>(points) * 8);
        }
        if (r.atEnd())
            return std::nullopt;
        return r.pos();
    } catch (const wire::WireError&) {
        return std::nullopt;
    }
}

wire::Bytes keepPicture(std::span<const std::uint8_t> changed, std::span<const std::uint8_t> stored) {
    const auto changedFlag = pictureFlagOffset(changed);
    const auto storedFlag = pictureFlagOffset(stored);
    if (!changedFlag || !storedFlag || changed[*changedFlag] != 0 || stored[*storedFlag] == 0)
        return wire::Bytes(changed.begin(), changed.end());
    wire::Bytes merged(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(*changedFlag));
    merged.insert(merged.end(), stored.begin() + static_cast<std::ptrdiff_t>(*storedFlag), stored.end());
    return merged;
}

} // namespace roomd
