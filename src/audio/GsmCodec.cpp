// GSM 6.10 in the WAV49 framing: a 65-byte block holds two 160-sample frames, the first in 32 bytes and a
// half, the second in the rest.

#include "audio/CodecDrivers.h"

extern "C" {
#include <gsm.h>
}

#include <new>

namespace audio {
namespace {

constexpr std::size_t kFrameSamples = 160;
constexpr std::size_t kBlockSamples = 2 * kFrameSamples;
constexpr std::size_t kBlockBytes = 65;

WaveFormat gsmFormat() {
    WaveFormat f;
    f.formatTag = kTagGsm610;
    f.channels = 1;
    f.samplesPerSec = 8000;
    f.avgBytesPerSec = 1625;
    f.blockAlign = kBlockBytes;
    f.bitsPerSample = 0;
    f.extra = {std::uint8_t(kBlockSamples), std::uint8_t(kBlockSamples >> 8)}; // samples per block
    return f;
}

class GsmStream final : public CodecStream {
public:
    explicit GsmStream(bool encode) : m_encode(encode) { begin(); }
    ~GsmStream() override { gsm_destroy(m_gsm); }

    std::size_t sourceBlockBytes() const override { return m_encode ? kBlockSamples * 2 : kBlockBytes; }
    std::size_t destinationBlockBytes() const override { return m_encode ? kBlockBytes : kBlockSamples * 2; }

    // libgsm has no reset: a fresh state also restarts the WAV49 frame pairing.
    void begin() override {
        if (m_gsm)
            gsm_destroy(m_gsm);
        m_gsm = gsm_create();
        if (!m_gsm)
            throw std::bad_alloc();
        int wav49 = 1;
        gsm_option(m_gsm, GSM_OPT_WAV49, &wav49);
    }

    void convertBlocks(const std::uint8_t* source, std::size_t blocks, std::uint8_t* destination) override {
        gsm_signal samples[kBlockSamples];
        for (std::size_t b = 0; b < blocks; ++b) {
            if (m_encode) {
                loadSamples(source + b * kBlockSamples * 2, samples, kBlockSamples);
                gsm_byte* out = destination + b * kBlockBytes;
                gsm_encode(m_gsm, samples, out);
                gsm_encode(m_gsm, samples + kFrameSamples, out + 32);
            } else {
                // The decoder keeps the half byte shared by the two frames; the second frame's call takes the
                // block at byte 33.
                auto* in = const_cast<gsm_byte*>(source + b * kBlockBytes);
                gsm_decode(m_gsm, in, samples);
                gsm_decode(m_gsm, in + 33, samples + kFrameSamples);
                storeSamples(samples, destination + b * kBlockSamples * 2, kBlockSamples);
            }
        }
    }

private:
    const bool m_encode;
    gsm m_gsm = nullptr;
};

class GsmDriver final : public CodecDriver {
public:
    std::string_view name() const override { return "gsm"; }
    const std::vector<WaveFormat>& formats() const override { return m_formats; }
    std::unique_ptr<CodecStream> open(const WaveFormat& source, const WaveFormat& destination) const override {
        const Direction d = directionOf(m_formats.front(), source, destination);
        return d == Direction::None ? nullptr : std::make_unique<GsmStream>(d == Direction::Encode);
    }

private:
    const std::vector<WaveFormat> m_formats{gsmFormat()};
};

} // namespace

std::shared_ptr<const CodecDriver> makeGsmDriver() {
    return std::make_shared<GsmDriver>();
}

} // namespace audio
