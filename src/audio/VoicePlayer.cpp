/*
 * Implements the per-talker player and the helpers that build a fixed list of players and route
 * packets to them. A player that fails to open keeps the error text and stays invalid, so play
 * gives 0 instead of throwing. assignPlayer chooses the player for a packet's talker, and
 * playVoicePacket chains that choice with decoding and queuing.
 */
#include "audio/VoicePlayer.h"

#include <algorithm>
#include <limits>

namespace audio {

TACMPlayer::TACMPlayer(const WaveFormat& codecFormat, const WaveFormat& pcmFormat, int playbackBufferCount,
                       int deviceId, std::shared_ptr<platform::AudioBackend> backend)
    : m_codecFormat(codecFormat), m_pcmFormat(pcmFormat), m_output(std::move(backend)) {
    try {
        // When the decoder does not open, the output device is never opened.
        if (!m_decoder.open(codecFormat, pcmFormat)) {
            m_error = "Decoder-Open";
            return;
        }
        // The slot count is a byte on the component; a room value beyond it must not wrap to a small queue.
        m_output.SetNumBuffers(static_cast<std::uint8_t>(
            std::clamp(playbackBufferCount, 1, int(std::numeric_limits<std::uint8_t>::max()))));
        m_output.open(pcmFormat, deviceId);
        // Only reached when both the decoder and the output opened; an exception from either
        // leaves m_valid false with its what() text in m_error.
        m_valid = true;
    } catch (const std::exception& e) {
        m_error = e.what();
    }
}

std::int32_t TACMPlayer::play(std::span<const std::uint8_t> packet) {
    // An invalid player or a failed conversion queues nothing.
    if (!m_valid || !m_decoder.convert(packet, m_pcm))
        return 0;
    // The peak is taken from the decoded PCM before it is handed to the output.
    const std::int32_t peak = PeakLevel(m_pcm, m_pcmFormat.bitsPerSample);
    m_output.play(m_pcm);
    return peak;
}

TVoicePlayerList makeVoicePlayers(std::int32_t codecIndex, int count, int playbackBufferCount, int deviceId,
                                  std::shared_ptr<platform::AudioBackend> backend) {
    TVoicePlayerList players;
    const auto codec = BuildVoiceFormat(codecIndex);
    const auto pcm = codec ? BuildPcmFormat(codec->bitsPerSample, codec->samplesPerSec) : std::nullopt;
    // A missing codec or PCM format skips the loop and gives an empty list; every player shares
    // the one backend.
    for (int i = 0; codec && pcm && i < count; ++i)
        players.push_back(std::make_unique<TACMPlayer>(*codec, *pcm, playbackBufferCount, deviceId, backend));
    return players;
}

TACMPlayer* assignPlayer(TVoicePlayerList& players, std::int32_t talker) {
    if (players.empty())
        return nullptr;
    // A speaker of 0 counts as free; the first player that passes either test wins, in list order.
    auto it = std::find_if(players.begin(), players.end(),
                           [talker](const auto& p) { return p->speaker() == talker || p->speaker() == 0; });
    // With two players serving talkers 5 and 7, talker 9 takes over the first; a later packet from
    // 5 finds no match and takes the first back.
    TACMPlayer* player = it != players.end() ? it->get() : players.front().get();
    player->setSpeaker(talker);
    return player;
}

std::optional<std::int32_t> playVoicePacket(TVoicePlayerList& players, std::int32_t talker,
                                            std::span<const std::uint8_t> packet) {
    TACMPlayer* player = assignPlayer(players, talker);
    // An empty list drops the packet.
    if (!player)
        return std::nullopt;
    return player->play(packet);
}

} // namespace audio
