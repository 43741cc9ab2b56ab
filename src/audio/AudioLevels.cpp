/*
 * Keeps the session's speaker volume, microphone level and boost in step with the mixer.
 * RefreshLevelControls reads the devices into the cached readings and into the stored levels in
 * the settings. The set, step, apply and gain paths clamp a position, write it to the mixer and
 * copy it to the stored level. The step and gain paths only act on a level that the last refresh
 * could read, so RefreshLevelControls must have run for them to do anything.
 */
#include "audio/AudioLevels.h"

#include "audio/SoundUtils.h"
#include "protocol/TDM.h"

#include <algorithm>

namespace audio {

namespace {

// Clamps to 0..65535 so the cast cannot wrap: -10 becomes 0 and 70000 becomes 65535.
std::uint16_t toLevel(int position) {
    return std::uint16_t(std::clamp(position, 0, kLevelMaximum));
}

} // namespace

TAudioLevels::TAudioLevels(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend)
    : m_tdm(tdm), m_backend(std::move(backend)) {}

int& TAudioLevels::storedSpeaker() {
    return m_tdm.settings().StoredWavVolume;
}

int& TAudioLevels::storedMic() {
    return m_tdm.settings().StoredMicVolume;
}

TLevelReadings TAudioLevels::RefreshLevelControls() {
    const protocol::Settings& s = m_tdm.settings();
    TLevelReadings r;
    r.micLevel = GetMicLevel(s.AudioInDeviceID, *m_backend);
    // The boost belongs to a microphone whose level can be read.
    if (r.micLevel)
        r.micBoost = GetMicBoost(s.AudioInDeviceID, *m_backend);
    r.speakerVolume = GetSpeakerVolume(s.AudioOutDeviceID, *m_backend);
    storedMic() = r.micLevel.value_or(0);
    storedSpeaker() = r.speakerVolume.value_or(0);
    m_readings = r;
    emit refreshed(m_readings);
    return m_readings;
}

bool TAudioLevels::setSpeakerVolume(int position) {
    return setLevel(true, position);
}

bool TAudioLevels::setMicLevel(int position) {
    return setLevel(false, position);
}

bool TAudioLevels::setLevel(bool speaker, int position) {
    const std::uint16_t level = toLevel(position);
    const protocol::Settings& s = m_tdm.settings();
    const bool applied = speaker ? SetSpeakerVolume(s.AudioOutDeviceID, level, *m_backend)
                                 : SetMicLevel(s.AudioInDeviceID, level, *m_backend);
    (speaker ? storedSpeaker() : storedMic()) = level;
    if (applied)
        (speaker ? m_readings.speakerVolume : m_readings.micLevel) = level;
    return applied;
}

void TAudioLevels::applySpeakerVolume(int position) {
    setSpeakerVolume(position);
    emit speakerVolumeMoved(storedSpeaker());
}

void TAudioLevels::applyMicLevel(int position) {
    setMicLevel(position);
    emit micLevelMoved(storedMic());
}

void TAudioLevels::step(bool speaker, int tenths) {
    const auto& readable = speaker ? m_readings.speakerVolume : m_readings.micLevel;
    if (!readable)
        return;
    // Stored 30000 with tenths -1 asks for 30000 - 6553 = 23447. Stored 62000 with +1 asks for
    // 68553, which setLevel clamps to 65535.
    const int from = speaker ? storedSpeaker() : storedMic();
    if (speaker)
        applySpeakerVolume(from + tenths * kLevelMenuStep);
    else
        applyMicLevel(from + tenths * kLevelMenuStep);
}

void TAudioLevels::stepSpeakerVolume(int tenths) {
    step(true, tenths);
}

void TAudioLevels::stepMicLevel(int tenths) {
    step(false, tenths);
}

void TAudioLevels::toggleMicBoost() {
    const int device = m_tdm.settings().AudioInDeviceID;
    const auto current = GetMicBoost(device, *m_backend);
    if (!current)
        return;
    // Any value other than 1 counts as off, so the toggle switches it on.
    const std::int32_t next = *current == 1 ? 0 : 1;
    // The warning is shown before the switch is tried, so it appears even when SetMicBoost then
    // fails.
    if (next == 1)
        m_tdm.prompt().messageBox(QString::fromLatin1(kBoostWarningText), protocol::BoxKind::Warning, protocol::OK);
    if (!SetMicBoost(device, next, *m_backend))
        return;
    m_readings.micBoost = next;
    emit micBoostChanged(next == 1);
}

void TAudioLevels::applyGainStep(int percent) {
    if (!m_readings.micLevel)
        return;
    const int from = storedMic();
    // The min keeps this path from raising the level, and the max keeps it at or above 3276 (5 %
    // of 65535). With -10 %: from 40000, 40000 - 6553 = 33447; from 5000, the floor 3276 is
    // chosen; from 2000, the min gives 2000 and nothing moves.
    const int to = std::min(from, std::max(from + kLevelMaximum * percent / 100, kLevelAutoReductionFloor));
    if (to != from)
        applyMicLevel(to);
}

} // namespace audio
