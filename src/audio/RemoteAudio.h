#pragma once
// TRemoteAudio: remote audio control over code 122. On a moderator's side it sends the requests of the
// "Remote Volume Control" window and hands the replies to it; on a participant's side it carries out a
// moderator's command (0 report, 1 apply the values, 2 restore the audio) and answers with its current values.
// The room server lets a record through only between the two users it names and only while the requester is a
// moderator. Part of the audio session, so the bot answers like the program. Main thread only.

#include "protocol/Dispatcher.h"
#include "wire/AudioRecords.h"

#include <QObject>

namespace protocol {
class TDM;
}

namespace audio {

class TAudioSession;

inline constexpr char kRemoteBoostChatLine[] = "Adjusted your microphone boost level.";

class TRemoteAudio : public QObject {
    Q_OBJECT
public:
    /// Registers the handler of 122.
    TRemoteAudio(protocol::TDM& tdm, TAudioSession& session);

    // --- a moderator's requests to one participant
    /// Command 0: report only.
    void requestReport(std::int32_t target);
    /// Command 1: both levels, devices kept; boost 0 or 1, or kNoBoost to keep it.
    void requestApply(std::int32_t target, std::uint16_t speakerVolume, std::uint16_t micLevel,
                      std::int32_t boost = wire::RemoteAudioRecord::kNoBoost);
    /// Command 2: the participant's voice channel is restored.
    void requestRestore(std::int32_t target);

    /// What this participant answers to a request, after carrying out its command.
    wire::RemoteAudioRecord answer(const wire::RemoteAudioRecord& request);

signals:
    /// A participant answered one of this user's requests.
    void replyReceived(const wire::RemoteAudioRecord& reply);
    /// This user carried out a moderator's request and sent this reply.
    void requestAnswered(const wire::RemoteAudioRecord& reply);

private:
    void send(const wire::RemoteAudioRecord& record);
    void onRemoteAudio(const protocol::Message& m);
    void apply(const wire::RemoteAudioRecord& request);
    wire::RemoteAudioRecord report(wire::RemoteAudioRecord record);

    protocol::TDM& m_tdm;
    TAudioSession& m_session;
};

} // namespace audio
