// A voice connection's incoming bytes: frames read one after the other as the voice thread reads them, each
// voice packet played on its talker's player. Any bytes either play, are skipped or end the stream with an
// exception; nothing may crash or allocate beyond the packet bound.

#include "audio/VoicePacket.h"
#include "audio/VoicePlayer.h"
#include "platform/audio/FileAudio.h"

#include <array>
#include <cstdint>

namespace {

// Two players per codec family (GSM, narrowband and ultra-wideband Speex, PCM), made once; blocks finish at
// once so slots never stay taken between inputs.
std::vector<audio::TVoicePlayerList> makePlayers() {
    std::shared_ptr<platform::AudioBackend> backend = platform::makeFileAudioBackend({.paceFactor = 0.001});
    std::vector<audio::TVoicePlayerList> lists;
    for (std::int32_t codecIndex : {0, 1, 7, 20}) {
        const auto codec = audio::BuildVoiceFormat(codecIndex);
        const auto pcm = audio::BuildPcmFormat(codec->bitsPerSample, codec->samplesPerSec);
        audio::TVoicePlayerList players;
        for (int i = 0; i < 2; ++i)
            players.push_back(std::make_unique<audio::TACMPlayer>(*codec, *pcm, 3, 0, backend));
        lists.push_back(std::move(players));
    }
    return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto lists = makePlayers();
    if (size == 0)
        return 0;
    auto& players = lists[data[0] % lists.size()];
    for (auto& p : players)
        p->setSpeaker(0);
    wire::ByteReader source(std::span(data + 1, size - 1));
    const audio::ReadExact read = [&](void* buffer, std::size_t n) { source.read(buffer, n); };
    wire::MessageHeader header;
    wire::Bytes payload;
    try {
        while (!source.atEnd())
            if (audio::readVoiceFrame(read, header, payload))
                audio::playVoicePacket(players, header.userId, payload);
    } catch (const wire::WireError&) {
    }
    return 0;
}
