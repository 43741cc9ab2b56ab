/*
 * Sends and answers remote audio control records over msgRemoteAudio. Outgoing requests carry the
 * own user id as requester and travel as the message's single payload field. onRemoteAudio sorts
 * incoming records into replies to this user's requests and requests addressed to this user. A
 * request is answered by answer(), which first carries out the command (restore, or apply the
 * values) and then calls report(). report() overwrites the record's audio fields with the device's
 * current values, so a reply shows the state after the command was carried out.
 */
#include "audio/RemoteAudio.h"

#include "audio/AudioSession.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/TDM.h"

namespace audio {

using protocol::code;
using protocol::Msg;
using wire::RemoteAudioRecord;

TRemoteAudio::TRemoteAudio(protocol::TDM& tdm, TAudioSession& session) : m_tdm(tdm), m_session(session) {
    m_tdm.dispatcher().registerHandler(code(Msg::msgRemoteAudio),
                                       [this](const protocol::Message& m) { onRemoteAudio(m); });
}

void TRemoteAudio::send(const RemoteAudioRecord& record) {
    // The record's raw bytes are the only payload field.
    m_tdm.send(code(Msg::msgRemoteAudio), {record.raw()});
}

void TRemoteAudio::requestReport(std::int32_t target) {
    send(RemoteAudioRecord::request(m_tdm.ownUserId(), target, RemoteAudioRecord::Report));
}

void TRemoteAudio::requestApply(std::int32_t target, std::uint16_t speakerVolume, std::uint16_t micLevel,
                                std::int32_t boost) {
    // request() fills in the requester, the target and the command. The levels and boost are set
    // on top, and the devices are left as request() leaves them.
    RemoteAudioRecord r = RemoteAudioRecord::request(m_tdm.ownUserId(), target, RemoteAudioRecord::Apply);
    r.setSpeakerVolume(speakerVolume);
    r.setMicLevel(micLevel);
    r.setBoost(boost);
    send(r);
}

void TRemoteAudio::requestRestore(std::int32_t target) {
    send(RemoteAudioRecord::request(m_tdm.ownUserId(), target, RemoteAudioRecord::Restore));
}

// A recorded session never answers or applies anything; records naming neither side are not for this user.
void TRemoteAudio::onRemoteAudio(const protocol::Message& m) {
    // Records with a nonzero status are skipped as well.
    if (m_tdm.playback() || m.header.status != 0)
        return;
    auto r = m.payload();
    RemoteAudioRecord record;
    record.read(r);
    const std::int32_t self = m_tdm.ownUserId();
    // A record this user requested for someone else is a reply.
    if (record.requester() == self && record.target() != self) {
        emit replyReceived(record);
    } else if (record.target() == self && record.requester() != self && m.header.userId == record.requester()) {
        // The reply is sent before requestAnswered is emitted, so listeners see a reply that has
        // already gone out.
        const RemoteAudioRecord reply = answer(record);
        send(reply);
        emit requestAnswered(reply);
    }
}

RemoteAudioRecord TRemoteAudio::answer(const RemoteAudioRecord& request) {
    switch (request.command()) {
    case RemoteAudioRecord::Restore:
        m_session.RestoreVoiceChannel();
        break;
    case RemoteAudioRecord::Apply:
        apply(request);
        break;
    // Report, and any unknown command, changes nothing; the answer is then just a report.
    default:
        break;
    }
    return report(request);
}

void TRemoteAudio::apply(const RemoteAudioRecord& request) {
    protocol::Settings& s = m_tdm.settings();
    // A negative device keeps the current setting; the same applies to the capture device below.
    if (request.playbackDevice() >= 0)
        s.AudioOutDeviceID = request.playbackDevice();
    if (request.captureDevice() >= 0)
        s.AudioInDeviceID = request.captureDevice();
    TAudioLevels& levels = m_session.levels();
    // The two levels have no keep value and are always applied.
    levels.applySpeakerVolume(request.speakerVolume());
    levels.applyMicLevel(request.micLevel());
    // A count of 0 or less keeps the current playback buffers.
    if (request.playbackBuffers() > 0)
        m_session.setPlaybackBufferCount(request.playbackBuffers());
    // The chat line appears only when a boost was asked for and the backend accepted it. It uses
    // the capture device setting as updated above.
    if (request.boost() == RemoteAudioRecord::kNoBoost ||
        !SetMicBoost(s.AudioInDeviceID, request.boost(), levels.backend()))
        return;
    if (!m_tdm.hooks().addSystemChatLine)
        return;
    // Uses the requester's display name when the participant lookup exists and knows the id;
    // otherwise the name is empty.
    const auto requester = m_tdm.hooks().participant ? m_tdm.hooks().participant(request.requester()) : std::nullopt;
    m_tdm.hooks().addSystemChatLine(requester ? requester->displayName : QString(),
                                    QString::fromLatin1(kRemoteBoostChatLine), protocol::kColourMaroon);
}

// Takes the record by value, so the reply keeps the request's requester, target and command.
RemoteAudioRecord TRemoteAudio::report(RemoteAudioRecord record) {
    const protocol::Settings& s = m_tdm.settings();
    platform::AudioBackend& backend = m_session.levels().backend();
    const auto speaker = GetSpeakerVolume(s.AudioOutDeviceID, backend);
    const auto mic = GetMicLevel(s.AudioInDeviceID, backend);
    record.setAudioState(m_session.audioConnected() ? 1 : 0);
    // An unreadable volume reports no device and a level of 0; the mic fields follow the same
    // rule.
    record.setPlaybackDevice(speaker ? s.AudioOutDeviceID : RemoteAudioRecord::kNoDevice);
    record.setSpeakerVolume(speaker.value_or(0));
    record.setCaptureDevice(mic ? s.AudioInDeviceID : RemoteAudioRecord::kNoDevice);
    record.setMicLevel(mic.value_or(0));
    // kNoBoost when the boost cannot be read.
    record.setBoost(GetMicBoost(s.AudioInDeviceID, backend).value_or(RemoteAudioRecord::kNoBoost));
    record.setPlaybackBuffers(m_session.playbackBufferCount());
    return record;
}

} // namespace audio
