#pragma once
// TAudioLevels: the session's speaker volume, microphone level and microphone boost as the level controls move
// them. It reads the devices for the sliders and the "Audio" menu (RefreshLevelControls), applies every slider
// move to the mixer and to the stored levels that a reopened voice channel applies again, steps the levels for
// the menu, switches the boost, and lowers the microphone when the voice channel finds it too loud.
//
// The levels are the session's: the sliders only show them, so everything here works without windows (the bot,
// remote audio control). Main thread only.

#include "platform/audio/AudioBackend.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace protocol {
class TDM;
}

namespace audio {

/// What the devices said at the last refresh; each level only when it could be read.
struct TLevelReadings {
    std::optional<std::uint16_t> speakerVolume;
    std::optional<std::uint16_t> micLevel;
    /// 1 on, 0 off; nullopt without a boost control (or without a readable microphone).
    std::optional<std::int32_t> micBoost;

    bool operator==(const TLevelReadings&) const = default;
};

inline constexpr int kLevelMaximum = 65535;
/// "Increase Volume" / "Decrease Volume": a tenth of the range.
inline constexpr int kLevelMenuStep = 6553;
/// The automatic reduction never takes the microphone below 5 % of the range.
inline constexpr int kLevelAutoReductionFloor = kLevelMaximum * 5 / 100;
inline constexpr char kBoostWarningText[] =
    "Boosting your microphone may cause increasing of background noises and echoing.";

class TAudioLevels : public QObject {
    Q_OBJECT
public:
    TAudioLevels(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend);

    platform::AudioBackend& backend() const { return *m_backend; }
    const std::shared_ptr<platform::AudioBackend>& sharedBackend() const { return m_backend; }

    /// Reads both levels and the boost on the chosen devices; the stored levels become what the sliders show
    /// (0 where unreadable). Emits refreshed.
    TLevelReadings RefreshLevelControls();
    const TLevelReadings& readings() const { return m_readings; }

    /// A slider move: the mixer, then the stored level. Returns whether the mixer took it.
    bool setSpeakerVolume(int position);
    bool setMicLevel(int position);
    /// The menu's step (+1 or -1 tenths of the range) from the stored level, as a slider move; nothing when that
    /// level could not be read. Emits the matching moved signal.
    void stepSpeakerVolume(int tenths);
    void stepMicLevel(int tenths);
    /// Levels applied from elsewhere (a moderator's remote command): mixer, stored level and the sliders.
    void applySpeakerVolume(int position);
    void applyMicLevel(int position);

    /// "Microphone Boost": the opposite of the current value, with a warning before switching it on. Nothing when
    /// the boost cannot be read.
    void toggleMicBoost();

    /// Window message 1084: the microphone moves by percent of the range (negative: down), never below the floor
    /// and never up by this path. Nothing while the level is unreadable.
    void applyGainStep(int percent);

signals:
    void refreshed(const audio::TLevelReadings& readings);
    /// A level moved by something other than its slider; the slider follows without applying it again.
    void speakerVolumeMoved(int position);
    void micLevelMoved(int position);
    void micBoostChanged(bool on);

private:
    int& storedSpeaker();
    int& storedMic();
    bool setLevel(bool speaker, int position);
    void step(bool speaker, int tenths);

    protocol::TDM& m_tdm;
    const std::shared_ptr<platform::AudioBackend> m_backend;
    TLevelReadings m_readings;
};

} // namespace audio
