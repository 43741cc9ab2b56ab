/*
 * Builds and completes voice formats, maps quality levels to codec indices, reads devices and
 * levels through the audio backend, measures and scales PCM buffers, and encodes the room's audio
 * settings. A voice format starts from a VoiceCodecTable row with zero-filled extra bytes.
 * FindDriverFormat then replaces it with the first driver-listed format whose six fields match, so
 * a successful result carries the driver's extra bytes. The overloads without a registry use
 * CodecRegistry::standard(). Sample buffers hold 16-bit samples in little-endian order.
 */
#include "audio/SoundUtils.h"

#include "audio/CodecRegistry.h"

#include <algorithm>
#include <limits>

namespace audio {
namespace {

constexpr qsizetype kMaxDeviceNameChars = 32;
// A symmetric limit, so gain never produces -32768.
constexpr std::int32_t kGainLimit16 = 32767;

QStringList deviceLines(const std::vector<std::string>& names) {
    QStringList lines;
    for (const auto& name : names)
        lines << QString::fromStdString(name).left(kMaxDeviceNameChars);
    // The suffix is added after the cut, so the first line can reach 42 characters.
    if (!lines.isEmpty())
        lines.first() += QStringLiteral(" (Default)");
    return lines;
}

std::int16_t sampleAt(std::span<const std::uint8_t> s, std::size_t i) {
    // Assembles a little-endian signed sample, e.g. bytes 0x00, 0x80 give -32768. The caller keeps
    // i + 1 in range.
    return std::int16_t(s[i] | (s[i + 1] << 8));
}

} // namespace

bool WaveFormat::sameFields(const WaveFormat& o) const {
    // The extra bytes are excluded, so a format with zero-filled extra bytes still matches the
    // listed one.
    return formatTag == o.formatTag && channels == o.channels && samplesPerSec == o.samplesPerSec &&
           avgBytesPerSec == o.avgBytesPerSec && blockAlign == o.blockAlign && bitsPerSample == o.bitsPerSample;
}

WaveFormat WaveFormat::pcm(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec, std::uint16_t channels) {
    WaveFormat f;
    f.formatTag = kTagPcm;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample == 0 ? 16 : bitsPerSample;
    // E.g. 2 channels of 16 bits give blockAlign 4, and at 44100 Hz that is 176400 bytes per
    // second.
    f.blockAlign = std::uint16_t(channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

WaveFormat WaveFormat::read(wire::ByteReader& r) {
    WaveFormat f;
    f.formatTag = r.u16();
    f.channels = r.u16();
    f.samplesPerSec = r.u32();
    f.avgBytesPerSec = r.u32();
    f.blockAlign = r.u16();
    f.bitsPerSample = r.u16();
    // The extra bytes are length-prefixed by cbSize, the same layout write() produces.
    const auto extra = r.bytes(r.u16());
    f.extra.assign(extra.begin(), extra.end());
    return f;
}

void WaveFormat::write(wire::ByteWriter& w) const {
    w.u16(formatTag);
    w.u16(channels);
    w.u32(samplesPerSec);
    w.u32(avgBytesPerSec);
    w.u16(blockAlign);
    w.u16(bitsPerSample);
    w.u16(cbSize());
    w.bytes(extra);
}

const VoiceCodecEntry* findVoiceCodec(std::int32_t codecIndex) {
    // Only the low byte is used, e.g. 0x101 selects row 1.
    const auto index = std::uint8_t(codecIndex & 0xFF);
    const auto it = std::find_if(VoiceCodecTable.begin(), VoiceCodecTable.end(),
                                 [&](const VoiceCodecEntry& e) { return e.codecIndex == index; });
    return it == VoiceCodecTable.end() ? nullptr : &*it;
}

std::optional<WaveFormat> BuildVoiceFormat(std::int32_t codecIndex) {
    return BuildVoiceFormat(codecIndex, CodecRegistry::standard());
}

std::optional<WaveFormat> BuildVoiceFormat(std::int32_t codecIndex, const CodecRegistry& registry) {
    const VoiceCodecEntry* entry = findVoiceCodec(codecIndex);
    // A maximum below 1 means no driver lists any format.
    if (registry.maxFormatSize() < 1 || !entry)
        return std::nullopt;
    WaveFormat f;
    f.formatTag = entry->formatTag;
    f.channels = 1;
    f.samplesPerSec = entry->samplesPerSec;
    f.avgBytesPerSec = entry->avgBytesPerSec;
    f.blockAlign = entry->blockAlign;
    f.bitsPerSample = entry->bitsPerSample;
    // Zero-filled bytes of the row's size that only hold the place; the driver's bytes replace
    // them. For row 0 they become 320 as two little-endian bytes, 0x40 and 0x01.
    f.extra.assign(entry->cbSize, 0);
    if (!FindDriverFormat(f, registry))
        return std::nullopt;
    return f;
}

std::optional<WaveFormat> BuildPcmFormat(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec) {
    return BuildPcmFormat(bitsPerSample, samplesPerSec, CodecRegistry::standard());
}

std::optional<WaveFormat> BuildPcmFormat(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec,
                                         const CodecRegistry& registry) {
    if (registry.maxFormatSize() < 1)
        return std::nullopt;
    // The driver lists are not searched, so any rate and depth are accepted.
    return WaveFormat::pcm(bitsPerSample, samplesPerSec);
}

bool FindDriverFormat(WaveFormat& format) {
    return FindDriverFormat(format, CodecRegistry::standard());
}

bool FindDriverFormat(WaveFormat& format, const CodecRegistry& registry) {
    for (const auto& driver : registry.drivers()) {
        for (const auto& listed : driver->formats()) {
            if (listed.sameFields(format)) {
                // Copies the whole listed format, extra bytes included.
                format = listed;
                return true;
            }
        }
    }
    return false;
}

// Any level other than 0 or 2, including 1, maps to index 2.
std::int32_t QualityLevelToCodecIndex(int level) {
    switch (level) {
    case 0:
        return 1;
    case 2:
        return 7;
    default:
        return 2;
    }
}

// Several indices share a level. Indices outside these, such as 0, select no level.
std::optional<int> CodecIndexToQualityLevel(std::int32_t codecIndex) {
    switch (codecIndex) {
    case 1:
    case 8:
        return 0;
    case 2:
        return 1;
    case 6:
    case 7:
        return 2;
    default:
        return std::nullopt;
    }
}

QStringList ListCaptureDevices(platform::AudioBackend& backend) {
    return deviceLines(backend.captureDevices());
}
QStringList ListPlaybackDevices(platform::AudioBackend& backend) {
    return deviceLines(backend.playbackDevices());
}

std::optional<std::uint16_t> GetSpeakerVolume(int deviceId, platform::AudioBackend& backend) {
    return backend.speakerVolume(deviceId);
}
bool SetSpeakerVolume(int deviceId, std::uint16_t volume, platform::AudioBackend& backend) {
    return backend.setSpeakerVolume(deviceId, volume);
}
std::optional<std::uint16_t> GetMicLevel(int captureDeviceId, platform::AudioBackend& backend) {
    return backend.micLevel(captureDeviceId);
}
bool SetMicLevel(int captureDeviceId, std::uint16_t level, platform::AudioBackend& backend) {
    return backend.setMicLevel(captureDeviceId, level);
}
std::optional<std::int32_t> GetMicBoost(int mixerId, platform::AudioBackend& backend) {
    return backend.micBoost(mixerId);
}
bool SetMicBoost(int mixerId, std::int32_t value, platform::AudioBackend& backend) {
    return backend.setMicBoost(mixerId, value);
}

std::int32_t PeakLevel(std::span<const std::uint8_t> samples, int bitsPerSample) {
    if (bitsPerSample == 8)
        return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    if (bitsPerSample != 16)
        return -1;
    // Starts at the lowest sample, so an empty buffer gives -32768. A trailing odd byte is
    // ignored.
    std::int32_t peak = std::numeric_limits<std::int16_t>::min();
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
        peak = std::max<std::int32_t>(peak, sampleAt(samples, i));
    return peak;
}

std::int32_t PeakPerMille(std::span<const std::uint8_t> samples, int bitsPerSample) {
    if (bitsPerSample == 8) {
        const std::int32_t m = PeakLevel(samples, 8);
        // Measured above the midpoint 128, e.g. 255 gives 1000 and 191 gives 63 × 1000 / 127 =
        // 496. Peaks at or below 128 give 0.
        return m >= 128 ? (m - 128) * 1000 / 127 : 0;
    }
    if (bitsPerSample != 16)
        return -1;
    // A negative peak counts as 0, e.g. 16384 gives 16384000 / 32767 = 500.
    return std::max(PeakLevel(samples, 16), 0) * 1000 / 32767;
}

void ApplyGainPercent(std::span<std::uint8_t> samples, int bitsPerSample, std::int32_t percent) {
    // 64-bit products: any percentage, any sample.
    auto scaled = [percent](std::int64_t s) { return s + s * percent / 100; };
    if (bitsPerSample == 8) {
        for (auto& b : samples)
            b = std::uint8_t(std::clamp<std::int64_t>(128 + scaled(std::int64_t(b) - 128), 0, 255));
    } else if (bitsPerSample == 16) {
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            const auto v =
                std::int16_t(std::clamp<std::int64_t>(scaled(sampleAt(samples, i)), -kGainLimit16, kGainLimit16));
            // Written back in little-endian order.
            samples[i] = std::uint8_t(v);
            samples[i + 1] = std::uint8_t(std::uint16_t(v) >> 8);
        }
    }
}

wire::Bytes audioSettingPayload(std::int32_t value) {
    wire::ByteWriter w(4);
    w.i32(value);
    return w.take();
}

std::int32_t readAudioSettingPayload(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.i32();
}

std::int32_t clampTalkerLimit(std::int32_t count) {
    // E.g. 0 gives 1 and 9 gives 5.
    return std::clamp(count, 1, kMaxTalkerLimit);
}

std::optional<std::int32_t> codecIndexToSend(std::int32_t currentCodecIndex, int chosenLevel) {
    // A current index that maps to no level compares unequal to every level, so the chosen level
    // is always sent.
    if (CodecIndexToQualityLevel(currentCodecIndex) == chosenLevel)
        return std::nullopt;
    return QualityLevelToCodecIndex(chosenLevel);
}

std::optional<std::int32_t> talkerLimitToSend(std::int32_t currentLimit, std::int32_t chosen) {
    if (chosen == currentLimit)
        return std::nullopt;
    // The comparison comes before clamping, e.g. current 5 and chosen 7 send 5.
    return clampTalkerLimit(chosen);
}

CodecIndexChange receiveCodecIndex(const wire::MessageHeader& header, std::span<const std::uint8_t> payload,
                                   std::int32_t ownUserId) {
    using Kind = CodecIndexChange::Kind;
    if (header.status != 0)
        return {header.userId == ownUserId ? Kind::Refused : Kind::None, header.status, 0};
    // A successful change is applied whoever sent it.
    return {Kind::Changed, 0, readAudioSettingPayload(payload)};
}

std::int32_t receiveTalkerLimit(std::span<const std::uint8_t> payload) {
    // A received limit is clamped like a sent one, e.g. 0 becomes 1.
    return clampTalkerLimit(readAudioSettingPayload(payload));
}

} // namespace audio
