#include "server/room/Participant.h"

namespace roomd {

TParticipant::TParticipant(TMainChannel& client, const wire::ParticipantRecord& record)
    : m_client(client), m_record(record) {
    setRole(record.roleValue());
}

wire::ParticipantStatusRecord TParticipant::statusRecord() const {
    wire::ParticipantStatusRecord s;
    s.setUserId(userId());
    s.setMicrophoneState(m_micState);
    // A request shows as such; otherwise the webcam is shown broadcasting, allowed, or nothing.
    s.setWebcamState(m_webcamState == kWebcamRequesting ? kWebcamRequesting
                     : m_broadcasting                   ? kWebcamBroadcasting
                     : mayBroadcast()                   ? kWebcamAllowed
                                                        : kWebcamNone);
    s.setMayWriteOnBoards(m_mayWriteOnBoards);
    s.setMotion(m_motion);
    return s;
}

void TParticipant::releaseMicrophone() {
    if (holdsMicrophone())
        m_micState = restingMicState();
}

void TParticipant::setMaySpeak(bool may) {
    m_maySpeak = may;
    // Giving the right leaves a running microphone alone; taking it ends the microphone too.
    if (!may || !holdsMicrophone())
        m_micState = restingMicState();
}

void TParticipant::setRole(std::int32_t roleValue) {
    m_record.setRoleValue(roleValue);
    m_maySpeak = isModerator();
    m_mayWriteOnBoards = isModerator();
    if (!holdsMicrophone())
        m_micState = restingMicState();
}

// The same toggles every client applies on receipt, so the status list late joiners get agrees with theirs.
void TParticipant::applyRequest(std::uint8_t kind) {
    if (kind == wire::RequestRecord::MicrophoneRequest) {
        if (m_micState == kMicNone || m_micState == kMicForbidden)
            m_micState = kMicRequesting;
        else if (m_micState == kMicRequesting)
            m_micState = kMicNone;
    } else if (kind == wire::RequestRecord::WebcamRequest) {
        if (m_webcamState == kWebcamNone)
            m_webcamState = kWebcamRequesting;
        else if (m_webcamState == kWebcamRequesting)
            m_webcamState = kWebcamNone;
    }
}

void TParticipant::clearMotion() {
    m_motion = 0;
    if (m_micState == kMicRequesting)
        m_micState = kMicNone;
    if (m_webcamState == kWebcamRequesting)
        m_webcamState = kWebcamNone;
}

} // namespace roomd
