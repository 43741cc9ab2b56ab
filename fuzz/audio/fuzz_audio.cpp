// Bytes from the network or a file: voice packets into every decoder, WAV files, format records, and the
// payloads of the room audio settings. Each either reads or throws WireError; nothing may crash.

#include "audio/AcmLiveConverter.h"
#include "platform/audio/WavFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One decoder per voice codec, opened once: a packet of any bytes goes to the one the first byte picks.
std::vector<std::unique_ptr<audio::TAcmLiveConverter>> makeDecoders() {
    std::vector<std::unique_ptr<audio::TAcmLiveConverter>> decoders;
    for (const auto& row : audio::VoiceCodecTable) {
        const auto voice = audio::BuildVoiceFormat(row.codecIndex);
        auto d = std::make_unique<audio::TAcmLiveConverter>();
        if (voice && d->open(*voice, audio::WaveFormat::pcm(16, voice->samplesPerSec)))
            decoders.push_back(std::move(d));
    }
    return decoders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto decoders = makeDecoders();
    const std::span<const std::uint8_t> bytes(data, size);
    if (!bytes.empty()) {
        auto& decoder = *decoders[bytes[0] % decoders.size()];
        // A few blocks show what garbage does to a decoder's state; more only cost time.
        const auto packet = bytes.subspan(1, std::min<std::size_t>(size - 1, 8 * decoder.sourceFormat().blockAlign));
        wire::Bytes pcm;
        decoder.convert(packet, pcm);
    }
    platform::parseWav(bytes);
    try {
        wire::ByteReader r(bytes);
        audio::WaveFormat::read(r);
    } catch (const wire::WireError&) {
    }
    try {
        wire::MessageHeader header;
        audio::receiveCodecIndex(header, bytes, 1);
        audio::receiveTalkerLimit(bytes);
    } catch (const wire::WireError&) {
    }
    return 0;
}
