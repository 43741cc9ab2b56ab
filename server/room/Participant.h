#pragma once
// One member of a live room: the participant record the others see and the live state behind the status
// record (microphone, webcam request, board permission, motion). The server keeps this state so late joiners
// get it and so rights are decided here, never by what a sender claims. Used on the io thread only.

#include "wire/SessionRecords.h"

namespace roomd {

class TMainChannel;
class TVoiceChannel;

/// Microphone states as the status record carries them.
enum TMicState : std::uint8_t {
    kMicNone = 0,
    kMicRequesting = 1,
    kMicAllowed = 2,
    kMicForbidden = 3,
    kMicSpeaking = 4
};
/// Webcam states as the status record carries them.
enum TWebcamState : std::uint8_t {
    kWebcamNone = 0,
    kWebcamRequesting = 1,
    kWebcamAllowed = 2,
    kWebcamBroadcasting = 4
};

class TParticipant {
public:
    TParticipant(TMainChannel& client, const wire::ParticipantRecord& record);

    TMainChannel& client() const { return m_client; }
    std::int32_t userId() const { return m_record.userId(); }
    const wire::ParticipantRecord& record() const { return m_record; }
    /// Moderator rights follow the live role value, which code 99 can change.
    bool isModerator() const { return m_record.isModerator(); }
    wire::ParticipantStatusRecord statusRecord() const;

    bool maySpeak() const { return m_maySpeak; }
    bool holdsMicrophone() const { return m_micState == kMicSpeaking; }
    bool mayWriteOnBoards() const { return m_mayWriteOnBoards; }
    /// Broadcasting video needs moderator rights in a room whose webcam flag is on.
    bool mayBroadcast() const { return isModerator() && m_roomWebcam; }
    std::int32_t motion() const { return m_motion; }

    /// A granted microphone; the caller has checked maySpeak() and the talker limit.
    void takeMicrophone() { m_micState = kMicSpeaking; }
    /// The microphone given back (or taken): allowed or forbidden again.
    void releaseMicrophone();
    /// Codes 41 and 43. Taking the right away also takes the microphone; the caller announces the release.
    void setMaySpeak(bool may);
    void setMayWriteOnBoards(bool may) { m_mayWriteOnBoards = may; }
    /// Code 99: moderators may speak and write on boards, others may not (a running microphone stays).
    void setRole(std::int32_t roleValue);
    /// Code 15: a microphone or webcam request toggles the requesting state.
    void applyRequest(std::uint8_t kind);
    void setMotion(std::int32_t motion) { m_motion = motion; }
    /// Code 36: motions and open requests are cleared.
    void clearMotion();
    void setAwayState(std::uint8_t state) { m_record.setAwayState(state); }
    void setTimeZoneBias(std::int32_t minutes) { m_record.setTimeZoneBias(minutes); }
    /// The room's webcam flag, given when the participant enters.
    void setRoomWebcam(bool on) { m_roomWebcam = on; }
    /// The video channel runs a broadcast of this participant.
    void setBroadcasting(bool on) { m_broadcasting = on; }

    /// The voice connection that joined for this participant, if any.
    TVoiceChannel* voice() const { return m_voice; }
    void setVoice(TVoiceChannel* voice) { m_voice = voice; }

private:
    std::uint8_t restingMicState() const { return m_maySpeak ? kMicAllowed : kMicForbidden; }

    TMainChannel& m_client;
    wire::ParticipantRecord m_record;
    bool m_maySpeak = false;
    std::uint8_t m_micState = kMicForbidden;
    std::uint8_t m_webcamState = kWebcamNone;
    bool m_roomWebcam = false;
    bool m_broadcasting = false;
    bool m_mayWriteOnBoards = false;
    std::int32_t m_motion = 0;
    TVoiceChannel* m_voice = nullptr;
};

} // namespace roomd
