/*
 * Reads and sets a sound card's microphone boost through ALSA's simple mixer interface. Each call
 * opens a Mixer on hw:<card> and finds the first element whose name contains both "mic" and
 * "boost". It then works through whichever kind of control that element offers, trying capture
 * switch, playback switch, capture volume and playback volume in that order. The mixer is closed
 * when the call returns, so nothing is kept between calls.
 */
#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::alsa {
namespace {

class Mixer {
public:
    explicit Mixer(int card) {
        const std::string device = "hw:" + std::to_string(card);
        // Any failed step leaves m_handle null, which boostControl turns into nullptr and the
        // callers into nullopt or false.
        if (snd_mixer_open(&m_handle, 0) < 0) {
            m_handle = nullptr;
            return;
        }
        if (snd_mixer_attach(m_handle, device.c_str()) < 0 ||
            snd_mixer_selem_register(m_handle, nullptr, nullptr) < 0 || snd_mixer_load(m_handle) < 0) {
            snd_mixer_close(m_handle);
            m_handle = nullptr;
        }
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer() {
        if (m_handle)
            snd_mixer_close(m_handle);
    }

    // The first simple element whose name speaks of a microphone boost.
    snd_mixer_elem_t* boostControl() const {
        if (!m_handle)
            return nullptr;
        for (auto* e = snd_mixer_first_elem(m_handle); e; e = snd_mixer_elem_next(e)) {
            std::string name = snd_mixer_selem_get_name(e);
            // Names are compared in lower case: "Front Mic Boost" becomes "front mic boost" and
            // matches.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.find("boost") != std::string::npos && name.find("mic") != std::string::npos)
                return e;
        }
        return nullptr;
    }

private:
    snd_mixer_t* m_handle = nullptr;
};

// Readings come from the front-left channel, the element's first; writes use the _all setters,
// which set every channel.
constexpr auto kFirst = SND_MIXER_SCHN_FRONT_LEFT;

} // namespace

std::optional<std::int32_t> micBoost(int card) {
    Mixer mixer(card);
    auto* e = mixer.boostControl();
    int on = 0;
    long volume = 0, min = 0, max = 0;
    if (!e)
        return std::nullopt;
    if (snd_mixer_selem_has_capture_switch(e) && snd_mixer_selem_get_capture_switch(e, kFirst, &on) == 0)
        return on != 0;
    if (snd_mixer_selem_has_playback_switch(e) && snd_mixer_selem_get_playback_switch(e, kFirst, &on) == 0)
        return on != 0;
    // A boost with levels counts as on above its lowest level.
    if (snd_mixer_selem_has_capture_volume(e) && snd_mixer_selem_get_capture_volume_range(e, &min, &max) == 0 &&
        snd_mixer_selem_get_capture_volume(e, kFirst, &volume) == 0)
        return volume > min;
    if (snd_mixer_selem_has_playback_volume(e) && snd_mixer_selem_get_playback_volume_range(e, &min, &max) == 0 &&
        snd_mixer_selem_get_playback_volume(e, kFirst, &volume) == 0)
        return volume > min;
    return std::nullopt;
}

bool setMicBoost(int card, std::int32_t value) {
    Mixer mixer(card);
    auto* e = mixer.boostControl();
    long volume = 0, min = 0, max = 0;
    if (!e)
        return false;
    if (snd_mixer_selem_has_capture_switch(e))
        return snd_mixer_selem_set_capture_switch_all(e, value != 0) == 0;
    if (snd_mixer_selem_has_playback_switch(e))
        return snd_mixer_selem_set_playback_switch_all(e, value != 0) == 0;
    // Levels: "on" is one step above the lowest unless the boost is already higher.
    auto level = [&](long current) { return value == 0 ? min : std::clamp(std::max(current, min + 1), min, max); };
    if (snd_mixer_selem_has_capture_volume(e) && snd_mixer_selem_get_capture_volume_range(e, &min, &max) == 0 &&
        snd_mixer_selem_get_capture_volume(e, kFirst, &volume) == 0)
        return snd_mixer_selem_set_capture_volume_all(e, level(volume)) == 0;
    if (snd_mixer_selem_has_playback_volume(e) && snd_mixer_selem_get_playback_volume_range(e, &min, &max) == 0 &&
        snd_mixer_selem_get_playback_volume(e, kFirst, &volume) == 0)
        return snd_mixer_selem_set_playback_volume_all(e, level(volume)) == 0;
    return false;
}

} // namespace platform::alsa
