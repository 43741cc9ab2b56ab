/*
 * Maps a room's codec index to an average byte rate by a linear scan of a fixed table; indices 9
 * to 19, negative indices and anything above 22 have no row and yield nothing.
 */
#include "server/room/VoiceCodecs.h"

#include <array>
#include <utility>

namespace roomd {

std::optional<std::int32_t> voiceBytesPerSecond(std::int32_t codecIndex) {
    // GSM 6.10, eight Speex settings, and PCM at three rates.
    static constexpr std::array<std::pair<std::int32_t, std::int32_t>, 12> kRates{{
        {0, 1625},
        {1, 1375},
        {2, 1600},
        {3, 2100},
        {4, 3475},
        {5, 1825},
        {6, 2800},
        {7, 3700},
        {8, 1000},
        {20, 16000},
        {21, 32000},
        {22, 64000},
    }};
    for (const auto& [index, rate] : kRates)
        if (index == codecIndex)
            return rate;
    return std::nullopt;
}

} // namespace roomd
