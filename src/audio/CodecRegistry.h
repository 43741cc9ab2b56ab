#pragma once
// The codec drivers this program carries (GSM 6.10, Speex, PCM) and the formats each one lists. They stand
// where the compression manager's installed drivers stood: a voice format is usable when a driver lists it,
// and its extra bytes are the driver's.

#include "audio/SoundUtils.h"

#include <memory>
#include <string_view>
#include <vector>

namespace audio {

/// One open conversion. It converts whole blocks; begin() forgets everything, so the blocks that follow are
/// an independent conversion. One thread at a time.
class CodecStream {
public:
    virtual ~CodecStream() = default;
    virtual std::size_t sourceBlockBytes() const = 0;
    virtual std::size_t destinationBlockBytes() const = 0;
    virtual void begin() = 0;
    /// Converts `blocks` source blocks into as many destination blocks. Any source bytes are acceptable.
    virtual void convertBlocks(const std::uint8_t* source, std::size_t blocks, std::uint8_t* destination) = 0;
};

class CodecDriver {
public:
    virtual ~CodecDriver() = default;
    virtual std::string_view name() const = 0;
    /// The formats it converts to and from PCM, complete with their extra bytes.
    virtual const std::vector<WaveFormat>& formats() const = 0;
    /// The conversion between the two formats (each must equal a listed format or its PCM pair), or null.
    virtual std::unique_ptr<CodecStream> open(const WaveFormat& source, const WaveFormat& destination) const = 0;
};

class CodecRegistry {
public:
    using Drivers = std::vector<std::shared_ptr<const CodecDriver>>;

    explicit CodecRegistry(Drivers drivers) : m_drivers(std::move(drivers)) {}

    /// The drivers "gsm", "speex" and "pcm".
    static Drivers standardDrivers();
    static const CodecRegistry& standard();

    const Drivers& drivers() const { return m_drivers; }
    /// The size of the largest format any driver lists (head and extra bytes); 0 without drivers.
    std::size_t maxFormatSize() const;
    /// The first driver's conversion between the formats, or null.
    std::unique_ptr<CodecStream> open(const WaveFormat& source, const WaveFormat& destination) const;

private:
    Drivers m_drivers;
};

} // namespace audio
