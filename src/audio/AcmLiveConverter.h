#pragma once
// A conversion between a PCM format and a voice format (either way), or PCM to the same PCM, through the
// codec registry. Every buffer is converted whole and on its own: no codec state carries over from the
// previous buffer, and bytes after the last whole block are not converted.
//
// Threads: one thread at a time per converter.

#include "audio/SoundUtils.h"

#include <memory>

namespace audio {

class CodecStream;

class TAcmLiveConverter {
public:
    TAcmLiveConverter();
    explicit TAcmLiveConverter(const CodecRegistry& registry);
    ~TAcmLiveConverter();
    TAcmLiveConverter(const TAcmLiveConverter&) = delete;
    TAcmLiveConverter& operator=(const TAcmLiveConverter&) = delete;

    /// False when no driver converts between the two formats. realtime is kept for the callers' sake: every
    /// conversion here is fast enough for live voice.
    bool open(const WaveFormat& source, const WaveFormat& destination, bool realtime = true);
    bool isOpen() const { return m_stream != nullptr; }
    /// Replaces destination with the converted whole blocks of source. False (and destination empty) when the
    /// converter is closed or source holds no whole block.
    bool convert(std::span<const std::uint8_t> source, wire::Bytes& destination);
    void close();

    const WaveFormat& sourceFormat() const { return m_source; }
    const WaveFormat& destinationFormat() const { return m_destination; }

private:
    const CodecRegistry& m_registry;
    std::unique_ptr<CodecStream> m_stream;
    WaveFormat m_source;
    WaveFormat m_destination;
};

} // namespace audio
