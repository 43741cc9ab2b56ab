#pragma once
// The built-in codec drivers (internal to the audio library) and the PCM helpers they share.

#include "audio/CodecRegistry.h"

#include <bit>
#include <cstring>

namespace audio {

std::shared_ptr<const CodecDriver> makeGsmDriver();
std::shared_ptr<const CodecDriver> makeSpeexDriver();
std::shared_ptr<const CodecDriver> makePcmDriver();

/// Which way a codec driver's conversion runs, given the pair it was asked for; None when the pair is not
/// `codec` and its 16-bit mono PCM at the codec's rate.
enum class Direction { None = 0, Encode, Decode };
Direction directionOf(const WaveFormat& codec, const WaveFormat& source, const WaveFormat& destination);

// Samples travel as little-endian 16-bit; every supported host is little-endian, so they are copied as is.
static_assert(std::endian::native == std::endian::little);
inline void loadSamples(const std::uint8_t* bytes, std::int16_t* samples, std::size_t count) {
    std::memcpy(samples, bytes, count * 2);
}
inline void storeSamples(const std::int16_t* samples, std::uint8_t* bytes, std::size_t count) {
    std::memcpy(bytes, samples, count * 2);
}

} // namespace audio
