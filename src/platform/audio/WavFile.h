#pragma once
// PCM WAV files: reading (from any source, so every length is bounded), writing, and PCM conversion.

#include "platform/audio/AudioBackend.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct WavAudio {
    PcmFormat format;
    std::vector<std::uint8_t> data; ///< whole frames only
};

/// Reads a PCM WAV (format tag 1, or the extensible tag with a PCM sub-format) of 8 or 16 bits; nullopt for
/// anything else. A data chunk that claims more bytes than there are (a file written as a stream, before its
/// length was known) is cut to the bytes present.
std::optional<WavAudio> parseWav(std::span<const std::uint8_t> bytes);
/// parseWav over a file of at most 1 GiB.
std::optional<WavAudio> readWavFile(const std::string& path);

/// Converts PCM between formats: channels averaged or duplicated, 8/16 bits, the rate by linear interpolation.
std::vector<std::uint8_t> convertPcm(std::span<const std::uint8_t> pcm, const PcmFormat& from, const PcmFormat& to);

/// Writes a PCM WAV file block by block; the header's lengths are kept right after every block, so the file
/// is complete whenever it is read.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(); }

    bool open(const std::string& path, const PcmFormat& format);
    /// Appends the bytes; false when the file is not open, cannot be written, or would pass 4 GiB.
    bool append(std::span<const std::uint8_t> pcm);
    void close();
    bool isOpen() const { return m_file != nullptr; }

private:
    bool writeHeader();

    std::FILE* m_file = nullptr;
    PcmFormat m_format;
    std::uint32_t m_dataBytes = 0;
};

bool writeWavFile(const std::string& path, const WavAudio& audio);

} // namespace platform
