#pragma once
// Voice formats and the codec table, device lists, volumes and levels, routines over PCM sample buffers, and
// the room's audio settings (codes 124 and 125).
//
// Threads: the format and device routines run on the main thread; PeakLevel, PeakPerMille and
// ApplyGainPercent run on whichever thread owns the buffer.

#include "platform/audio/AudioBackend.h"
#include "wire/Bytes.h"
#include "wire/MessageHeader.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace audio {

class CodecRegistry;

inline constexpr std::uint16_t kTagPcm = 0x0001;
inline constexpr std::uint16_t kTagGsm610 = 0x0031;
inline constexpr std::uint16_t kTagSpeex = 0xA109;

/// A WAVEFORMATEX record: 18 packed little-endian bytes, then cbSize bytes that belong to the codec.
struct WaveFormat {
    static constexpr std::size_t kHeadSize = 18;

    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> extra; ///< the codec's bytes; cbSize is their count

    std::uint16_t cbSize() const { return std::uint16_t(extra.size()); }
    bool isPcm() const { return formatTag == kTagPcm; }
    /// The sample layout of a PCM format.
    platform::PcmFormat pcmFormat() const { return {samplesPerSec, channels, bitsPerSample}; }
    /// Tag, channels, rate, average bytes per second, block align and bits agree; the extra bytes may not.
    bool sameFields(const WaveFormat& o) const;
    bool operator==(const WaveFormat&) const = default;

    /// PCM with the given bits (16 when 0), rate and channels.
    static WaveFormat pcm(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec, std::uint16_t channels = 1);
    /// Reads the head and cbSize extra bytes; WireError when fewer remain.
    static WaveFormat read(wire::ByteReader& r);
    void write(wire::ByteWriter& w) const;
};

/// One row of the voice codec table: what a room's CodecIndex selects. All rows are mono.
struct VoiceCodecEntry {
    std::uint8_t codecIndex;
    std::uint16_t formatTag;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t cbSize;
};

inline constexpr std::array<VoiceCodecEntry, 12> VoiceCodecTable{{
    {0, kTagGsm610, 8000, 1625, 65, 0, 2},
    {1, kTagSpeex, 8000, 1375, 55, 16, 14},
    {2, kTagSpeex, 16000, 1600, 32, 16, 14},
    {3, kTagSpeex, 16000, 2100, 42, 16, 14},
    {4, kTagSpeex, 16000, 3475, 139, 16, 14},
    {5, kTagSpeex, 32000, 1825, 73, 16, 14},
    {6, kTagSpeex, 32000, 2800, 56, 16, 14},
    {7, kTagSpeex, 32000, 3700, 74, 16, 14},
    {8, kTagSpeex, 8000, 1000, 40, 16, 14},
    {20, kTagPcm, 8000, 16000, 2, 16, 0},
    {21, kTagPcm, 16000, 32000, 2, 16, 0},
    {22, kTagPcm, 32000, 64000, 2, 16, 0},
}};

/// The row of a CodecIndex; only its low byte counts. Null for indices without a row.
const VoiceCodecEntry* findVoiceCodec(std::int32_t codecIndex);

/// The complete compressed format of a CodecIndex, with the extra bytes of the codec driver that lists it;
/// nullopt for an index without a row or when no driver lists the format.
std::optional<WaveFormat> BuildVoiceFormat(std::int32_t codecIndex);
std::optional<WaveFormat> BuildVoiceFormat(std::int32_t codecIndex, const CodecRegistry& registry);
/// Mono PCM at the rate with the given bits (16 when 0); nullopt only when no codec driver is present.
std::optional<WaveFormat> BuildPcmFormat(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec);
std::optional<WaveFormat> BuildPcmFormat(std::uint16_t bitsPerSample, std::uint32_t samplesPerSec,
                                         const CodecRegistry& registry);
/// Completes the format from the first driver format with the same six fields (its extra bytes included).
bool FindDriverFormat(WaveFormat& format);
bool FindDriverFormat(WaveFormat& format, const CodecRegistry& registry);

/// The settings dialog's quality levels: 0 low, 1 normal, 2 high.
std::int32_t QualityLevelToCodecIndex(int level);
/// nullopt: the index matches no level and none is selected.
std::optional<int> CodecIndexToQualityLevel(std::int32_t codecIndex);

/// One line per device, default first; the first line ends with " (Default)". Names are cut to 32 characters.
QStringList ListCaptureDevices(platform::AudioBackend& backend = *platform::audioBackend());
QStringList ListPlaybackDevices(platform::AudioBackend& backend = *platform::audioBackend());

/// Volumes and levels on the 0..65535 scale; nullopt / false when the device has none or cannot be reached.
std::optional<std::uint16_t> GetSpeakerVolume(int deviceId,
                                              platform::AudioBackend& backend = *platform::audioBackend());
bool SetSpeakerVolume(int deviceId, std::uint16_t volume, platform::AudioBackend& backend = *platform::audioBackend());
std::optional<std::uint16_t> GetMicLevel(int captureDeviceId,
                                         platform::AudioBackend& backend = *platform::audioBackend());
bool SetMicLevel(int captureDeviceId, std::uint16_t level, platform::AudioBackend& backend = *platform::audioBackend());
/// The boost switch of the capture device's microphone: 1 on, 0 off.
std::optional<std::int32_t> GetMicBoost(int mixerId, platform::AudioBackend& backend = *platform::audioBackend());
bool SetMicBoost(int mixerId, std::int32_t value, platform::AudioBackend& backend = *platform::audioBackend());

/// 8 bits: the highest byte (0 for an empty buffer); 16 bits: the highest signed sample (-32768 for an
/// empty buffer); other depths: -1.
std::int32_t PeakLevel(std::span<const std::uint8_t> samples, int bitsPerSample);
/// The highest positive excursion in per mille of full scale (0..1000); other depths: -1.
std::int32_t PeakPerMille(std::span<const std::uint8_t> samples, int bitsPerSample);
/// Scales every sample by (100 + percent) / 100, truncating, clamped to the sample range (16 bits: never
/// -32768). 8-bit samples are scaled around their midpoint 128. Other depths are left alone.
void ApplyGainPercent(std::span<std::uint8_t> samples, int bitsPerSample, std::int32_t percent);

// Room audio settings: codes 124 (CodecIndex) and 125 (TalkerLimit), each one i32 in both directions.

inline constexpr std::int32_t kMaxTalkerLimit = 5;
/// After a forced codec change the voice channel is restored this long after the chat line.
inline constexpr int kCodecChangeRestoreDelayMs = 2000;
inline constexpr char kCodecChangeChatTitle[] = "Audio";
inline constexpr char kCodecChangeChatLine[] =
    "The moderator forced an audio setting change. Aulora will now try to reestablish your audio connection. ";

/// The payload of 124 and 125.
wire::Bytes audioSettingPayload(std::int32_t value);
/// WireError when the payload is shorter than 4 bytes.
std::int32_t readAudioSettingPayload(std::span<const std::uint8_t> payload);

/// 1..kMaxTalkerLimit: what is sent, and what is kept of a received limit (it sizes the player list).
std::int32_t clampTalkerLimit(std::int32_t count);
/// What the settings dialog sends with 124: the index of the chosen level, only when the level changed.
std::optional<std::int32_t> codecIndexToSend(std::int32_t currentCodecIndex, int chosenLevel);
/// What it sends with 125: the clamped choice, only when it differs from the current limit.
std::optional<std::int32_t> talkerLimitToSend(std::int32_t currentLimit, std::int32_t chosen);

/// What a received 124 asks of the session.
struct CodecIndexChange {
    enum class Kind {
        None,    ///< someone else's refused change: nothing to do
        Refused, ///< the own change was refused: tell the main window (1073 with the status)
        Changed, ///< store the index, add the chat line, restore the voice channel after the delay
    };
    Kind kind = Kind::None;
    std::uint16_t status = 0;
    std::int32_t codecIndex = 0;
};
/// WireError when a successful 124 carries no index.
CodecIndexChange receiveCodecIndex(const wire::MessageHeader& header, std::span<const std::uint8_t> payload,
                                   std::int32_t ownUserId);
/// The TalkerLimit a received 125 sets (clamped); it takes effect when the voice channel next opens.
std::int32_t receiveTalkerLimit(std::span<const std::uint8_t> payload);

} // namespace audio
