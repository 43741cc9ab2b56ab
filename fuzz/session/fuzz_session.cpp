// The participant, status and request records over arbitrary bytes, and the participant model fed with what
// they hold: records either read or throw WireError, and no field value may crash the model.

#include "session/ParticipantModel.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

// The model's timers need an application object on this thread.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Applies a status record the way the status list does, to whichever entry the id selects.
void applyStatus(session::TParticipantModel& model, const wire::ParticipantStatusRecord& s) {
    if (model.participantCount() == 0)
        return;
    session::TUserNode* entry = model.entryAt(int(std::uint32_t(s.userId()) % std::uint32_t(model.participantCount())));
    entry->setMotionMask(s.motion());
    entry->setMicrophoneStatus(static_cast<session::TMicrophoneStatus>(s.microphoneState()));
    entry->setCameraStatus(static_cast<session::TCameraStatus>(s.webcamState()));
    entry->setMotionIndex(s.motion());
    entry->setActivityImageIndex(s.motion());
    entry->setOnlineStatus(static_cast<session::TUserOnlineStatus>(s.webcamState()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    session::TParticipantModel model;
    model.setOwnUserId(1);
    model.setShowMe(true);
    wire::ByteReader r(std::span<const std::uint8_t>(data, size));
    try {
        const std::uint8_t control = r.u8();
        model.setOwnTimeZoneBias(std::int8_t(control) * 37);
        while (r.remaining() >= wire::ParticipantRecord::kSize) {
            wire::ParticipantRecord p;
            p.read(r);
            model.addParticipant(p)->setExpanded(true);
            p.displayName();
            p.location();
            p.languages();
        }
        while (r.remaining() >= wire::ParticipantStatusRecord::kSize) {
            wire::ParticipantStatusRecord s;
            s.read(r);
            applyStatus(model, s);
            model.renumberHands();
        }
        model.sortEntries(static_cast<session::TSortMode>(control % 6));
        if (model.participantCount() > 0)
            model.removeParticipant(model.entryAt(0)->uid());
        wire::RequestRecord request;
        request.read(r);
        request.text();
    } catch (const wire::WireError&) {
    }
    return 0;
}
