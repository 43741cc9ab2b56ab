#pragma once
// How fuzz targets cut their input into frames: a selector byte (which code), a flags byte (sender, status), a
// 16-bit little-endian length and that many payload bytes, or what is left of the input.

#include <algorithm>
#include <cstdint>
#include <span>

namespace testing_support {

template <class F>
void forEachFuzzFrame(std::span<const std::uint8_t> data, F&& frame) {
    std::size_t i = 0;
    while (i + 4 <= data.size()) {
        const std::size_t length = std::min<std::size_t>(data[i + 2] | (data[i + 3] << 8), data.size() - i - 4);
        frame(data[i], data[i + 1], data.subspan(i + 4, length));
        i += 4 + length;
    }
}

} // namespace testing_support
