// PCM to the same PCM: the pairing of the uncompressed table rows.

#include "audio/CodecDrivers.h"

namespace audio {
namespace {

// Copies bytes unchanged. One block is one PCM frame, so begin() has no state to reset.
class PcmCopy final : public CodecStream {
public:
    explicit PcmCopy(std::size_t frameBytes) : m_frameBytes(frameBytes) {}
    std::size_t sourceBlockBytes() const override { return m_frameBytes; }
    std::size_t destinationBlockBytes() const override { return m_frameBytes; }
    void begin() override {}
    void convertBlocks(const std::uint8_t* source, std::size_t blocks, std::uint8_t* destination) override {
        // Copies blocks times the frame size, e.g. 100 blocks of 16-bit stereo (4 bytes each) is
        // 400 bytes. Both buffers must hold that many bytes.
        std::memcpy(destination, source, blocks * m_frameBytes);
    }

private:
    const std::size_t m_frameBytes;
};

class PcmDriver final : public CodecDriver {
public:
    PcmDriver() {
        // Lists 7 rates × 2 channel counts × 2 depths, 28 formats, none with extra bytes.
        for (std::uint32_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000})
            for (std::uint16_t channels : {1, 2})
                for (std::uint16_t bits : {8, 16})
                    m_formats.push_back(WaveFormat::pcm(bits, rate, channels));
    }
    std::string_view name() const override { return "pcm"; }
    const std::vector<WaveFormat>& formats() const override { return m_formats; }
    std::unique_ptr<CodecStream> open(const WaveFormat& source, const WaveFormat& destination) const override {
        // Only identical, listed formats open here, so a pair that differs in rate, depth or
        // channels yields null.
        if (source != destination || std::find(m_formats.begin(), m_formats.end(), source) == m_formats.end())
            return nullptr;
        // WaveFormat::pcm sets blockAlign to channels × bits / 8, so one block is exactly one
        // frame.
        return std::make_unique<PcmCopy>(source.blockAlign);
    }

private:
    std::vector<WaveFormat> m_formats;
};

} // namespace

std::shared_ptr<const CodecDriver> makePcmDriver() {
    return std::make_shared<PcmDriver>();
}

} // namespace audio
