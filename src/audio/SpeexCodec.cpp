// Speex at a constant bit rate: a block is a whole number of 20 ms frames packed into one bit stream, which
// fills the block exactly.

#include "audio/CodecDrivers.h"

#include <speex/speex.h>

#include <algorithm>
#include <array>
#include <new>

namespace audio {
namespace {

struct SpeexRow {
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    int modeId; // SPEEX_MODEID_NB, _WB or _UWB
    int quality;
    int framesPerBlock;
};

constexpr std::array<SpeexRow, 8> kRows{{
    {8000, 1375, 55, SPEEX_MODEID_NB, 5, 2},
    {8000, 1000, 40, SPEEX_MODEID_NB, 3, 2},
    {16000, 1600, 32, SPEEX_MODEID_WB, 4, 1},
    {16000, 2100, 42, SPEEX_MODEID_WB, 5, 1},
    {16000, 3475, 139, SPEEX_MODEID_WB, 8, 2},
    {32000, 1825, 73, SPEEX_MODEID_UWB, 4, 2},
    {32000, 2800, 56, SPEEX_MODEID_UWB, 6, 1},
    {32000, 3700, 74, SPEEX_MODEID_UWB, 8, 1},
}};

// Narrowband frames are 160 samples; each wider mode doubles the rate and the frame.
constexpr std::size_t frameSamples(const SpeexRow& row) {
    return std::size_t(160) << row.modeId;
}

// The extra bytes describe the block (u16 each): samples per block, mode, quality, frames per block, and three
// reserved zeros.
WaveFormat speexFormat(const SpeexRow& row) {
    WaveFormat f;
    f.formatTag = kTagSpeex;
    f.channels = 1;
    f.samplesPerSec = row.samplesPerSec;
    f.avgBytesPerSec = row.avgBytesPerSec;
    f.blockAlign = row.blockAlign;
    f.bitsPerSample = 16;
    wire::ByteWriter w;
    w.u16(std::uint16_t(frameSamples(row) * row.framesPerBlock));
    w.u16(std::uint16_t(row.modeId));
    w.u16(std::uint16_t(row.quality));
    w.u16(std::uint16_t(row.framesPerBlock));
    w.zeros(6);
    f.extra = w.take();
    return f;
}

class SpeexStream final : public CodecStream {
public:
    SpeexStream(const SpeexRow& row, bool encode)
        : m_row(row), m_encode(encode), m_frameSamples(frameSamples(row)), m_frame(m_frameSamples) {
        begin();
        speex_bits_init(&m_bits);
    }
    ~SpeexStream() override {
        speex_bits_destroy(&m_bits);
        destroyState();
    }

    std::size_t sourceBlockBytes() const override { return m_encode ? pcmBlockBytes() : m_row.blockAlign; }
    std::size_t destinationBlockBytes() const override { return m_encode ? m_row.blockAlign : pcmBlockBytes(); }

    // A fresh state: SPEEX_RESET_STATE leaves some of the encoder's memory, so a buffer would depend on the
    // one before it.
    void begin() override {
        destroyState();
        const SpeexMode* mode = speex_lib_get_mode(m_row.modeId);
        m_state = m_encode ? speex_encoder_init(mode) : speex_decoder_init(mode);
        if (!m_state)
            throw std::bad_alloc();
        if (m_encode) {
            int quality = m_row.quality, vbr = 0;
            speex_encoder_ctl(m_state, SPEEX_SET_QUALITY, &quality);
            speex_encoder_ctl(m_state, SPEEX_SET_VBR, &vbr);
        }
    }

    void convertBlocks(const std::uint8_t* source, std::size_t blocks, std::uint8_t* destination) override {
        for (std::size_t b = 0; b < blocks; ++b) {
            if (m_encode)
                encodeBlock(source + b * pcmBlockBytes(), destination + b * m_row.blockAlign);
            else
                decodeBlock(source + b * m_row.blockAlign, destination + b * pcmBlockBytes());
        }
    }

private:
    void destroyState() {
        if (m_state && m_encode)
            speex_encoder_destroy(m_state);
        else if (m_state)
            speex_decoder_destroy(m_state);
        m_state = nullptr;
    }

    std::size_t pcmBlockBytes() const { return m_frameSamples * m_row.framesPerBlock * 2; }

    void encodeBlock(const std::uint8_t* pcm, std::uint8_t* out) {
        speex_bits_reset(&m_bits);
        for (int f = 0; f < m_row.framesPerBlock; ++f) {
            loadSamples(pcm + f * m_frameSamples * 2, m_frame.data(), m_frameSamples);
            speex_encode_int(m_state, m_frame.data(), &m_bits);
        }
        std::fill_n(out, m_row.blockAlign, 0);
        speex_bits_write(&m_bits, reinterpret_cast<char*>(out), m_row.blockAlign);
    }

    // A frame that does not decode (bytes that are no Speex, or an end-of-stream mark) becomes silence, and so
    // does the rest of the block.
    void decodeBlock(const std::uint8_t* in, std::uint8_t* pcm) {
        speex_bits_read_from(&m_bits, reinterpret_cast<const char*>(in), m_row.blockAlign);
        bool good = true;
        for (int f = 0; f < m_row.framesPerBlock; ++f) {
            good = good && speex_decode_int(m_state, &m_bits, m_frame.data()) == 0;
            if (!good)
                std::fill(m_frame.begin(), m_frame.end(), 0);
            storeSamples(m_frame.data(), pcm + f * m_frameSamples * 2, m_frameSamples);
        }
    }

    const SpeexRow m_row;
    const bool m_encode;
    const std::size_t m_frameSamples;
    std::vector<spx_int16_t> m_frame;
    void* m_state = nullptr;
    SpeexBits m_bits{};
};

class SpeexDriver final : public CodecDriver {
public:
    SpeexDriver() {
        for (const auto& row : kRows)
            m_formats.push_back(speexFormat(row));
    }
    std::string_view name() const override { return "speex"; }
    const std::vector<WaveFormat>& formats() const override { return m_formats; }
    std::unique_ptr<CodecStream> open(const WaveFormat& source, const WaveFormat& destination) const override {
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            const Direction d = directionOf(m_formats[i], source, destination);
            if (d != Direction::None)
                return std::make_unique<SpeexStream>(kRows[i], d == Direction::Encode);
        }
        return nullptr;
    }

private:
    std::vector<WaveFormat> m_formats;
};

} // namespace

std::shared_ptr<const CodecDriver> makeSpeexDriver() {
    return std::make_shared<SpeexDriver>();
}

} // namespace audio
