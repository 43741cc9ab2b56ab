// The bot's audio part: the voice channel (its microphone is the WAV file; "speak" switches it through the
// participants), the levels, the room's voice quality and talker limit (moderators), and the answers to a
// moderator's remote audio control.

#include "bot/BotParts.h"

#include "audio/AudioSession.h"
#include "audio/SoundUtils.h"
#include "protocol/TDM.h"

namespace bot {
namespace {

class TBotAudio : public TBotPart {
public:
    // Adding the audio session creates the voice channel with the given backend; the lambda logs
    // every answer the remote audio control gives to a request.
    TBotAudio(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend, QTextStream& log)
        : m_audio(tdm.addSubsystem<audio::TAudioSession>(tdm, std::move(backend))), m_log(log) {
        QObject::connect(&m_audio.remote(), &audio::TRemoteAudio::requestAnswered, &m_audio,
                         [this](const wire::RemoteAudioRecord& reply) {
                             m_log << "remote audio command " << reply.command() << " from " << reply.requester()
                                   << ": speaker " << reply.speakerVolume() << " mic " << reply.micLevel() << " boost "
                                   << reply.boost() << Qt::endl;
                         });
    }

    bool run(const BotAction& action) override {
        if (action.kind == BotActionKind::Quality) {
            // The codec index comes from the raw script number, while std::clamp only keeps the
            // log label inside the three-entry table: a number of 5 asks for
            // QualityLevelToCodecIndex(5) and logs "high".
            m_audio.SetCodecIndex(audio::QualityLevelToCodecIndex(action.number));
            static const char* const kLevels[] = {"low", "normal", "high"};
            m_log << "quality " << kLevels[std::clamp(action.number, 0, 2)] << " asked" << Qt::endl;
            return true;
        }
        if (action.kind == BotActionKind::Talkers) {
            // The script number counts from zero, so "talkers 0" sets a limit of 1 and "talkers 2"
            // a limit of 3.
            m_audio.SetTalkerLimit(action.number + 1);
            m_log << "talkers " << action.number + 1 << " asked" << Qt::endl;
            return true;
        }
        // Volume is the last verb this part knows; every other kind falls through to the next
        // part.
        if (action.kind != BotActionKind::Volume)
            return false;
        audio::TAudioLevels& levels = m_audio.levels();
        // Only the exact text "speaker" sets the speaker volume; any other text sets the
        // microphone level.
        const bool speaker = action.text == u"speaker";
        const bool applied = speaker ? levels.setSpeakerVolume(action.number) : levels.setMicLevel(action.number);
        // The setter's result only changes the log line; the action counts as done either way.
        m_log << "volume " << action.text << ' ' << action.number << (applied ? "" : ": not applied") << Qt::endl;
        return true;
    }

private:
    audio::TAudioSession& m_audio;
    QTextStream& m_log;
};

} // namespace

std::unique_ptr<TBotPart> makeBotAudio(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend,
                                       QTextStream& log) {
    return std::make_unique<TBotAudio>(tdm, std::move(backend), log);
}

} // namespace bot
