#pragma once
// TACMPlayer: one talker's decoder and playback stream. A voice channel (and the recording player) keeps a
// fixed list of them and routes each packet to a player by its talker; the sound server mixes the streams.
//
// Threads: create and destroy on the owner's thread while nobody plays; play and the talker assignment on
// one thread at a time (the voice thread). The playback stream returns its slots on the device layer's thread.

#include "audio/ACMOut.h"

#include <optional>
#include <string>

namespace audio {

class TACMPlayer {
public:
    /// Opens the decoder (codec to PCM) and a stream on the playback device with playbackBufferCount slots.
    /// A failure leaves the player invalid: it is kept, decodes nothing and stays silent.
    TACMPlayer(const WaveFormat& codecFormat, const WaveFormat& pcmFormat, int playbackBufferCount, int deviceId,
               std::shared_ptr<platform::AudioBackend> backend = platform::audioBackend());
    TACMPlayer(const TACMPlayer&) = delete;
    TACMPlayer& operator=(const TACMPlayer&) = delete;

    bool valid() const { return m_valid; }
    /// Why the player is invalid ("WaveOutOpen The specified resource does not exist."); empty when valid.
    const std::string& error() const { return m_error; }
    /// The talker this player serves; 0 while unassigned.
    std::int32_t speaker() const { return m_speaker; }
    void setSpeaker(std::int32_t userId) { m_speaker = userId; }
    const WaveFormat& codecFormat() const { return m_codecFormat; }
    const WaveFormat& pcmFormat() const { return m_pcmFormat; }
    TACMOut& output() { return m_output; }

    /// Decodes one packet (a whole, independent conversion) and queues the PCM when a slot is free. Returns
    /// the decoded peak (PeakLevel at the PCM's bits), or 0 when nothing was decoded.
    std::int32_t play(std::span<const std::uint8_t> packet);

private:
    WaveFormat m_codecFormat;
    WaveFormat m_pcmFormat;
    TAcmLiveConverter m_decoder;
    TACMOut m_output;
    wire::Bytes m_pcm;
    std::int32_t m_speaker = 0;
    bool m_valid = false;
    std::string m_error;
};

using TVoicePlayerList = std::vector<std::unique_ptr<TACMPlayer>>;

/// `count` players for the room's codec, each decoding to its PCM pair; none when the codec has no format here.
TVoicePlayerList makeVoicePlayers(std::int32_t codecIndex, int count, int playbackBufferCount, int deviceId,
                                  std::shared_ptr<platform::AudioBackend> backend);

/// The player of a talker: the first one already serving it or still free, else the first of the list (a
/// talker beyond the list's size shares it). The player keeps the talker for its lifetime. Null when empty.
TACMPlayer* assignPlayer(TVoicePlayerList& players, std::int32_t talker);

/// Plays a talker's packet on its player; the decoded peak (0 when nothing decoded), or nullopt when there is
/// no player and the packet is dropped.
std::optional<std::int32_t> playVoicePacket(TVoicePlayerList& players, std::int32_t talker,
                                            std::span<const std::uint8_t> packet);

} // namespace audio
