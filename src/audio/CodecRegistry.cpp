/*
 * Keeps an ordered list of codec drivers and answers questions across all of them: the largest
 * format any driver lists, and the first driver willing to open a conversion. standard() builds
 * one shared registry from the gsm, speex and pcm drivers on its first call. Because open() stops
 * at the first non-null stream, the order in standardDrivers decides which driver wins when more
 * than one accepts a pair. directionOf lets a driver classify a pair against its own format and
 * the matching mono 16-bit PCM.
 */
#include "audio/CodecRegistry.h"

#include "audio/CodecDrivers.h"

#include <algorithm>

namespace audio {

CodecRegistry::Drivers CodecRegistry::standardDrivers() {
    return {makeGsmDriver(), makeSpeexDriver(), makePcmDriver()};
}

const CodecRegistry& CodecRegistry::standard() {
    // A function-local static: built on the first call and kept until exit.
    static const CodecRegistry registry(standardDrivers());
    return registry;
}

std::size_t CodecRegistry::maxFormatSize() const {
    std::size_t size = 0;
    for (const auto& driver : m_drivers)
        for (const auto& f : driver->formats())
            size = std::max(size, WaveFormat::kHeadSize + f.extra.size());
    return size;
}

std::unique_ptr<CodecStream> CodecRegistry::open(const WaveFormat& source, const WaveFormat& destination) const {
    for (const auto& driver : m_drivers)
        if (auto stream = driver->open(source, destination))
            return stream;
    return nullptr;
}

Direction directionOf(const WaveFormat& codec, const WaveFormat& source, const WaveFormat& destination) {
    // Mono 16-bit PCM at the codec's rate, with no extra bytes. Because == also compares the extra
    // bytes, the codec side must match them exactly.
    const WaveFormat pcm = WaveFormat::pcm(16, codec.samplesPerSec);
    if (source == pcm && destination == codec)
        return Direction::Encode;
    if (source == codec && destination == pcm)
        return Direction::Decode;
    return Direction::None;
}

} // namespace audio
