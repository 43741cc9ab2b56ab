/*
 * Reads and writes PCM WAV files and converts PCM between formats. parseWav walks the RIFF chunks,
 * takes the format from the fmt chunk and returns the data chunk trimmed to whole frames.
 * readWavFile loads a file of at most 1 GiB and passes it to parseWav. convertPcm goes through
 * floats in -1..1, resampling by linear interpolation and mixing or repeating channels. WavWriter
 * keeps a 44-byte header at the start of the file and rewrites it after every append, so the file
 * always carries the sizes of the data written so far.
 */
#include "platform/audio/WavFile.h"

#include "wire/Bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

constexpr std::uint16_t kTagPcm = 1;
// The extensible tag, whose actual format sits in its sub-format field.
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// The RIFF, fmt and data headers that WavWriter writes, with a 16-byte fmt body.
constexpr std::size_t kHeaderBytes = 44;
constexpr std::uintmax_t kMaxFileBytes = 1ull << 30;

// Compares the first four bytes; every caller passes an id read as exactly four bytes.
bool chunkIs(std::span<const std::uint8_t> id, const char* name) {
    return std::memcmp(id.data(), name, 4) == 0;
}

// The fmt chunk; nullopt unless it describes PCM this layer can convert.
std::optional<PcmFormat> readFormat(wire::ByteReader r) {
    std::uint16_t tag = r.u16();
    PcmFormat format;
    format.channels = r.u16();
    format.sampleRate = r.u32();
    r.skip(6); // average bytes per second, block align: derived from the rest
    format.bitsPerSample = r.u16();
    // In the extensible layout the sub-format GUID follows cbSize, valid bits and channel mask.
    // Its first two bytes replace the tag, so extensible PCM is accepted as plain PCM.
    if (tag == kTagExtensible && r.remaining() >= 2 + 2 + 4 + 2) {
        r.skip(2 + 2 + 4); // cbSize, valid bits, channel mask
        tag = r.u16();     // the sub-format GUID begins with the format tag
    }
    // Any other tag, such as IEEE float or a compressed format, yields nullopt.
    if (tag != kTagPcm || !format.valid())
        return std::nullopt;
    return format;
}

// Samples of one channel-interleaved buffer as floats in -1..1.
std::vector<float> toFloat(std::span<const std::uint8_t> pcm, const PcmFormat& format) {
    std::vector<float> out;
    // 8-bit WAV samples are unsigned with 128 as zero: 0 maps to -1.0 and 255 to about 0.992.
    if (format.bitsPerSample == 8) {
        out.reserve(pcm.size());
        for (std::uint8_t b : pcm)
            out.push_back((int(b) - 128) / 128.0f);
    } else {
        out.reserve(pcm.size() / 2);
        // Otherwise the samples are little-endian signed 16-bit, and a trailing odd byte is
        // ignored. Example: bytes 0x00 0x80 give -32768, hence -1.0.
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
            out.push_back(std::int16_t(pcm[i] | (pcm[i + 1] << 8)) / 32768.0f);
    }
    return out;
}

std::vector<std::uint8_t> fromFloat(const std::vector<float>& samples, std::uint16_t bits) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * bits / 8);
    for (float s : samples) {
        // Clamping both before and after rounding keeps +1.0, which would give 256 or 32768,
        // inside the 8-bit or 16-bit range.
        const float c = std::clamp(s, -1.0f, 1.0f);
        if (bits == 8) {
            out.push_back(std::uint8_t(std::clamp(std::lround(c * 128.0f) + 128, 0L, 255L)));
        } else {
            const auto v = std::uint16_t(std::int16_t(std::clamp(std::lround(c * 32768.0f), -32768L, 32767L)));
            out.push_back(std::uint8_t(v));
            out.push_back(std::uint8_t(v >> 8));
        }
    }
    return out;
}

} // namespace

std::optional<WavAudio> parseWav(std::span<const std::uint8_t> bytes) {
    // Reads rejected by the ByteReader throw wire::WireError, which is caught below, so a
    // truncated buffer gives nullopt rather than an exception.
    try {
        wire::ByteReader r(bytes);
        if (!chunkIs(r.bytes(4), "RIFF"))
            return std::nullopt;
        // The RIFF size is skipped; the chunk walk is bounded by the bytes actually present.
        r.skip(4);
        if (!chunkIs(r.bytes(4), "WAVE"))
            return std::nullopt;
        std::optional<PcmFormat> format;
        while (r.remaining() >= 8) {
            const auto id = r.bytes(4);
            const std::uint32_t declared = r.u32();
            // A declared size beyond the buffer is cut to what remains, so a file whose sizes were
            // never filled in still yields its audio.
            const std::size_t size = std::min<std::size_t>(declared, r.remaining());
            const auto body = r.bytes(size);
            if (chunkIs(id, "fmt ")) {
                format = readFormat(wire::ByteReader(body));
            } else if (chunkIs(id, "data")) {
                // A data chunk that comes before any fmt chunk, or after an unusable one, is
                // refused.
                if (!format)
                    return std::nullopt;
                // Drops a trailing partial frame. Example: stereo 16-bit has 4-byte frames, so a
                // 1003-byte body keeps 1000 bytes.
                const std::size_t whole = size - size % format->bytesPerFrame();
                return WavAudio{*format, std::vector<std::uint8_t>(body.begin(), body.begin() + whole)};
            }
            r.skip(std::min<std::size_t>(size % 2, r.remaining())); // chunks are padded to even lengths
        }
    } catch (const wire::WireError&) {
    }
    return std::nullopt;
}

std::optional<WavAudio> readWavFile(const std::string& path) {
    // Opening at the end makes tellg give the file size, so a file over the cap is refused before
    // anything is read.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f || std::uintmax_t(f.tellg()) > kMaxFileBytes)
        return std::nullopt;
    f.seekg(0);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    return parseWav(bytes);
}

std::vector<std::uint8_t> convertPcm(std::span<const std::uint8_t> pcm, const PcmFormat& from, const PcmFormat& to) {
    // Identical formats give a plain copy and skip the float round trip.
    if (from == to)
        return {pcm.begin(), pcm.end()};
    const std::vector<float> in = toFloat(pcm, from);
    const std::size_t inFrames = in.size() / from.channels;
    // Example: 1000 frames converted from 44100 Hz to 48000 Hz give 1088 output frames with the
    // fraction truncated, and a step of 0.91875 input frames per output frame.
    const std::size_t outFrames = std::size_t(std::uint64_t(inFrames) * to.sampleRate / from.sampleRate);
    std::vector<float> out;
    out.reserve(outFrames * to.channels);
    const double step = double(from.sampleRate) / to.sampleRate;
    auto frameValue = [&](std::size_t frame, int channel) {
        // Clamping to the last input frame lets the interpolation read base + 1 at the end of the
        // buffer.
        frame = std::min(frame, inFrames - 1);
        if (from.channels == to.channels)
            return in[frame * from.channels + channel];
        // A stereo source going to mono averages the pair. Otherwise the source's sample at the
        // frame index is used for every output channel.
        if (to.channels == 1)
            return (in[frame * 2] + in[frame * 2 + 1]) / 2;
        return in[frame];
    };
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Linear interpolation between the two nearest input frames: at pos 2.75 frame 2 is
        // weighted 0.25 and frame 3 0.75.
        const double pos = i * step;
        const auto base = std::size_t(pos);
        const auto frac = float(pos - base);
        for (int c = 0; c < to.channels; ++c)
            out.push_back(frameValue(base, c) * (1 - frac) + frameValue(base + 1, c) * frac);
    }
    return fromFloat(out, to.bitsPerSample);
}

// Any earlier file is closed first. The header is written at once with a zero data size, and if
// that write fails the file is closed so open returns false.
bool WavWriter::open(const std::string& path, const PcmFormat& format) {
    close();
    m_file = std::fopen(path.c_str(), "wb");
    m_format = format;
    m_dataBytes = 0;
    if (m_file && !writeHeader())
        close();
    return m_file != nullptr;
}

bool WavWriter::append(std::span<const std::uint8_t> pcm) {
    // Refuses data that would push the 32-bit RIFF size past its limit.
    if (!m_file || pcm.size() > 0xFFFFFFFFu - kHeaderBytes - m_dataBytes)
        return false;
    // Seeks to the end because writeHeader leaves the position just after the header.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || std::fwrite(pcm.data(), 1, pcm.size(), m_file) != pcm.size())
        return false;
    m_dataBytes += std::uint32_t(pcm.size());
    // The header is rewritten and flushed after every block, at the cost of two seeks per append.
    return writeHeader();
}

void WavWriter::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

bool WavWriter::writeHeader() {
    wire::ByteWriter w(kHeaderBytes);
    w.bytes("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    w.u32(std::uint32_t(kHeaderBytes - 8 + m_dataBytes));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(kTagPcm);
    w.u16(m_format.channels);
    w.u32(m_format.sampleRate);
    w.u32(std::uint32_t(m_format.bytesPerSecond()));
    w.u16(std::uint16_t(m_format.bytesPerFrame()));
    w.u16(m_format.bitsPerSample);
    w.bytes("data", 4);
    w.u32(m_dataBytes);
    return std::fseek(m_file, 0, SEEK_SET) == 0 &&
           std::fwrite(w.buffer().data(), 1, kHeaderBytes, m_file) == kHeaderBytes && std::fflush(m_file) == 0;
}

bool writeWavFile(const std::string& path, const WavAudio& audio) {
    WavWriter w;
    // An empty data vector still succeeds and leaves a file with a zero-length data chunk.
    return w.open(path, audio.format) && w.append(audio.data);
}

} // namespace platform
