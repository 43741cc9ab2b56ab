// Remote audio control records (code 122) as a participant's client receives them: any header and payload go
// through the real dispatcher into the audio session on WAV-file devices. A short frame is dropped; any device
// id, level, boost or buffer count is either applied or refused, never a crash. The restore command is left
// out: it reconnects the voice channel, which has nowhere to connect here.

#include "audio/AudioSession.h"
#include "platform/audio/FileAudio.h"
#include "protocol/SilentPrompt.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct Client {
    Client() {
        static int argc = 1;
        static char name[] = "fuzz_remote_audio";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        tdm = std::make_unique<protocol::TDM>(
            protocol::TDM::Options::privateTo(home.path(), QStringLiteral("aulora"), {}), prompt, bridge);
        tdm->addSubsystem<audio::TAudioSession>(
            *tdm, std::shared_ptr<platform::AudioBackend>(platform::makeFileAudioBackend({.micBoostControl = true})));
    }
    QTemporaryDir home;
    protocol::SilentPrompt prompt;
    protocol::EventBridge bridge;
    std::unique_ptr<protocol::TDM> tdm;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Client client;
    if (size < 5)
        return 0;
    wire::MessageHeader header;
    header.command = 122;
    header.userId = std::int32_t(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24);
    header.status = data[4] & 1 ? 0 : data[4];
    header.length = std::int32_t(size - 5);
    wire::Bytes frame = header.bytes();
    frame.insert(frame.end(), data + 5, data + size);
    // Command 2 at offset 32 of the payload becomes 0.
    if (frame.size() >= wire::MessageHeader::kSize + 36 && frame[wire::MessageHeader::kSize + 32] == 2)
        frame[wire::MessageHeader::kSize + 32] = 0;
    client.tdm->dispatcher().dispatch(header, std::make_shared<const wire::Bytes>(std::move(frame)));
    return 0;
}
