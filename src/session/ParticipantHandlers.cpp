// The participant codes as they arrive.

#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "wire/SessionRecords.h"

#include <QCoreApplication>

namespace session {

using protocol::code;
using protocol::Msg;
using protocol::WM;

namespace {

// While a long participant list loads, pending events are handled after every 50 records so the
// window keeps repainting; user input is excluded so nobody can act on a half-filled list.
constexpr int kRecordsBetweenBreaths = 50;

// Moves the wrapped function into a dispatcher handler bound to this object.
template <class F>
protocol::Handler bind(TParticipants* self, F f) {
    // The handler captures the raw object pointer and the member pointer, so it must not be called
    // after self is gone.
    return [self, f](const protocol::Message& m) { (self->*f)(m); };
}

} // namespace

// A moderator command the server refused comes back to its sender with the status: show its text.
bool TParticipants::refused(const protocol::Message& m) {
    // Status 0 means the server accepted the command; any other value goes out as lParam of a
    // StatusText message.
    if (m.header.status == 0)
        return false;
    m_tdm.post(WM::StatusText, 0, m.header.status);
    return true;
}

// Handlers are keyed by command code; the microphone pair and the board pair each share one
// lambda, which tells give from deprive by reading header.command back.
void TParticipants::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    d.registerHandler(code(Msg::msgParticipantList), bind(this, &TParticipants::onParticipantList));
    d.registerHandler(code(Msg::msgJoined), [this](const protocol::Message& m) { onJoined(m, false); });
    d.registerHandler(code(Msg::msgJoinedWithStatus), [this](const protocol::Message& m) { onJoined(m, true); });
    d.registerHandler(code(Msg::msgLeft), bind(this, &TParticipants::onLeft));
    d.registerHandler(code(Msg::msgStatusList), bind(this, &TParticipants::onStatusList));
    d.registerHandler(code(Msg::msgMicTake), bind(this, &TParticipants::onMicrophoneTaken));
    d.registerHandler(code(Msg::msgMicRelease), bind(this, &TParticipants::onMicrophoneReleased));
    for (Msg m : {Msg::msgMicGive, Msg::msgMicDeprive})
        d.registerHandler(code(m), [this](const protocol::Message& msg) {
            if (refused(msg))
                return;
            auto r = msg.payload();
            // wParam is 1 for deprive and 0 for give; lParam is the user id, read as the payload's
            // first i32.
            m_tdm.post(WM::MicrophoneRights, msg.header.command == code(Msg::msgMicDeprive) ? 1 : 0, r.i32());
        });
    for (Msg m : {Msg::msgBoardGive, Msg::msgBoardDeprive})
        d.registerHandler(code(m), [this](const protocol::Message& msg) {
            if (refused(msg))
                return;
            auto r = msg.payload();
            // Only a change aimed at this user touches the own permissions; a change for anybody
            // else is dropped here.
            if (!isOwn(r.i32()))
                return;
            const bool allowed = msg.header.command == code(Msg::msgBoardGive);
            // The permission is stored before the hook runs, so the hook already sees the new
            // value.
            m_tdm.ownPermissions().mayWriteBoards = allowed;
            if (m_tdm.hooks().boardPermissionChanged)
                m_tdm.hooks().boardPermissionChanged();
            tellOwnChange(allowed ? QCoreApplication::translate(
                                        "Messages", "A moderator has allowed you to write on the whiteboards.")
                                  : QCoreApplication::translate(
                                        "Messages", "A moderator has taken away your permission to write on the "
                                                    "whiteboards."));
        });
    d.registerHandler(code(Msg::msgRequest), bind(this, &TParticipants::onRequest));
    d.registerHandler(code(Msg::msgClearMotions), [this](const protocol::Message& m) {
        if (!refused(m))
            onMotionsCleared();
    });
    d.registerHandler(code(Msg::msgMotion), bind(this, &TParticipants::onMotion));
    d.registerHandler(code(Msg::msgStepOut), [this](const protocol::Message& m) {
        // No refusal check here: the payload's single byte is the away state, posted together with
        // the sender's id.
        auto r = m.payload();
        m_tdm.post(WM::AwayState, m.header.userId, r.u8());
    });
    d.registerHandler(code(Msg::msgSetRole), [this](const protocol::Message& m) {
        if (refused(m))
            return;
        auto r = m.payload();
        // The id is read into its own variable first, because two reads inside one call's argument
        // list may run in either order, and the id must be the first i32.
        const std::int32_t user = r.i32();
        m_tdm.post(WM::RoleChanged, user, r.i32());
    });
    d.registerHandler(code(Msg::msgKick), bind(this, &TParticipants::onKicked));
    // Somebody acknowledged what this user sent (a pushed document, a board, a ping or a beep): its mark.
    d.registerHandler(code(Msg::msgAcknowledge), [this](const protocol::Message& m) {
        // An acknowledgement from a sender who is not in the list is ignored.
        if (TUserNode* e = m_model.findParticipant(m.header.userId))
            e->setActivityImageIndex(images::kContentReceived);
    });
    d.registerHandler(code(Msg::msgDuplicateLogin), [this](const protocol::Message&) {
        m_tdm.prompt().messageBox(QCoreApplication::translate(
                                      "Messages", "You were disconnected from the server because \r\nyour username was "
                                                  "just used on another computer."),
                                  protocol::BoxKind::Warning, protocol::OK);
    });
}

void TParticipants::onParticipantList(const protocol::Message& m) {
    // The list replaces every entry. Its first record-sized block carries the record count in its
    // first four bytes.
    m_model.clearParticipants();
    auto r = m.payload();
    wire::ParticipantRecord countBlock;
    countBlock.read(r);
    std::int32_t n = wire::ByteReader(countBlock.raw()).i32();
    // The count is never trusted beyond the records that are really there.
    n = std::min<std::int32_t>(n, static_cast<std::int32_t>(r.remaining() / wire::ParticipantRecord::kSize));
    for (std::int32_t i = 0; i < n; ++i) {
        wire::ParticipantRecord record;
        record.read(r);
        m_model.addParticipant(record);
        // With i counting from 0, events are handled after the 50th, 100th and each further 50th
        // record.
        if ((i + 1) % kRecordsBetweenBreaths == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    emit participantsHeaderChanged(m_model.participantsHeader());
}

void TParticipants::onJoined(const protocol::Message& m, bool withStatus) {
    auto r = m.payload();
    wire::ParticipantRecord record;
    record.read(r);
    std::optional<wire::ParticipantStatusRecord> status;
    if (withStatus) {
        status.emplace();
        status->read(r);
    }
    // addParticipant gives defaults (a granted microphone for moderators and in playback,
    // forbidden otherwise); the status record applied afterwards replaces them.
    TUserNode* entry = m_model.addParticipant(record);
    // There is no join beep in playback.
    if (!m_tdm.playback() && m_tdm.settings().BeepOnUserConnect)
        beep(3000, 300);
    if (!isOwn(record.userId()))
        m_tdm.noticeActivity();
    if (!m_tdm.settings().HideSystemMessagesInChat)
        chatLine(QString(), QCoreApplication::translate("Messages", "» %1 joined the session").arg(entry->userName()),
                 protocol::kColourGrey);
    m_tdm.post(WM::ShowChatPage, 0, 0);
    // The status is applied only after the entry exists, because applyStatus looks the user up and
    // does nothing when it is not found.
    if (status)
        applyStatus(*status);
    emit participantsHeaderChanged(m_model.participantsHeader());
}

void TParticipants::onLeft(const protocol::Message& m) {
    const std::int32_t user = m.header.userId;
    // For an unknown user nothing is shown or removed, but the header, the motion counters and the
    // breakout notice below are still sent.
    if (TUserNode* entry = m_model.findParticipant(user)) {
        if (!m_tdm.settings().HideSystemMessagesInChat)
            chatLine(QString(), QCoreApplication::translate("Messages", "« %1 left the session").arg(entry->userName()),
                     protocol::kColourGrey);
        m_tdm.post(WM::ShowChatPage, 0, 0);
        m_model.removeParticipant(user);
        if (!m_tdm.playback() && m_tdm.settings().BeepOnUserDisconnect)
            beep(10000, 300);
    }
    emit participantsHeaderChanged(m_model.participantsHeader());
    m_tdm.post(WM::MotionCounters);
    // Only users whose account role is at least the moderator role post the breakout notice, with
    // the user and the room from the header.
    if (m_tdm.ownUser().accountRole() >= wire::kModeratorRole)
        m_tdm.post(WM::BreakoutUserLeft, user, m.header.room);
}

void TParticipants::applyStatus(const wire::ParticipantStatusRecord& s) {
    TUserNode* e = m_model.findParticipant(s.userId());
    if (!e)
        return;
    // The mask is set only when it differs, so an unchanged mask does not touch the counters.
    if (e->motionMask() != s.motion())
        e->setMotionMask(s.motion());
    // In playback everybody is heard and no camera is shown, whatever the recorded states say; a
    // microphone that is already speaking keeps speaking.
    if (m_tdm.playback()) {
        e->setMaySpeak(true);
        if (e->microphoneStatus() != TMicrophoneStatus::msSpeaking)
            e->setMicrophoneStatus(TMicrophoneStatus::msGranted);
        e->setCameraStatus(TCameraStatus::csNone);
    } else {
        const auto mic = static_cast<TMicrophoneStatus>(s.microphoneState());
        const auto cam = static_cast<TCameraStatus>(s.webcamState());
        e->setMicrophoneStatus(mic);
        e->setCameraStatus(cam);
        // Outside playback the rights follow the reported states: speaking or granted means the
        // user may speak, and granted or broadcasting means the user may use the webcam.
        e->setMaySpeak(mic == TMicrophoneStatus::msGranted || mic == TMicrophoneStatus::msSpeaking);
        e->setMayUseWebcam(cam == TCameraStatus::csGranted || cam == TCameraStatus::csBroadcast);
    }
    e->setMayWriteOnBoards(s.mayWriteOnBoards());
    // Only the own entry goes on to copy its rights into the own permissions and the microphone
    // button.
    if (!isOwn(e->uid()))
        return;
    auto& own = m_tdm.ownPermissions();
    own.maySpeak = e->maySpeak();
    own.webcamAllowed = e->mayUseWebcam();
    own.mayWriteBoards = e->mayWriteOnBoards();
    emit ownPermissionsChanged();
    // While the own microphone is off, the button shows Muted when speaking is allowed and
    // Disabled when it is not; a microphone that is on is left alone.
    if (!own.microphoneOn)
        emit micButtonStateChanged(own.maySpeak ? MicButtonState::Muted : MicButtonState::Disabled);
    emitSpeak();
    if (m_tdm.hooks().boardPermissionChanged)
        m_tdm.hooks().boardPermissionChanged();
}

void TParticipants::onStatusList(const protocol::Message& m) {
    auto r = m.payload();
    // Records are read while a whole one still fits; a trailing partial record is dropped.
    while (r.remaining() >= wire::ParticipantStatusRecord::kSize) {
        wire::ParticipantStatusRecord s;
        s.read(r);
        applyStatus(s);
    }
    // Hands are renumbered once, after every status is in, so the numbers reflect the whole list.
    m_model.renumberHands();
    m_tdm.post(WM::MotionCounters);
}

void TParticipants::onMicrophoneTaken(const protocol::Message& m) {
    const std::int32_t user = m.header.userId;
    // Another user's take is only forwarded as taken (lParam 1); the status is not looked at.
    if (!isOwn(user)) {
        m_tdm.post(WM::MicrophoneTaken, user, 1);
        return;
    }
    const int status = m.header.status;
    // Status 0 means this user now holds the microphone: it is switched on, transmission starts
    // and the button turns Active.
    if (status == 0) {
        setOwnMicrophone(true);
        if (m_tdm.hooks().setTransmitting)
            m_tdm.hooks().setTransmitting(true);
        m_tdm.post(WM::MicrophoneTaken, user, 1);
        emit micButtonStateChanged(MicButtonState::Active);
        return;
    }
    setOwnMicrophone(false);
    // Status 54 gets the no-free-microphone text: with the keyboard hook active it goes to the
    // chat with a short beep rather than into a message box.
    if (status == 54 && m_tdm.keyboardHookActive()) {
        chatLine(QCoreApplication::translate("Messages", "Audio"),
                 QCoreApplication::translate(
                     "Messages", "No more free microphones. Please wait for a microphone and try again later."),
                 protocol::kColourMaroon);
        // Any account role above 0 also gets the hint about adding microphones.
        if (m_tdm.ownUser().accountRole() > 0)
            chatLine(QCoreApplication::translate("Messages", "Audio"),
                     QCoreApplication::translate(
                         "Messages", "You are a moderator and you can add more microphones in this session by "
                                     "visiting File -> Settings -> Audio Quality. Then change the maximum number of "
                                     "simultaneous talkers."),
                     protocol::kColourBlue);
        m_tdm.post(WM::ShowChatPage, 0, 0);
        beep(700, 30);
    } else if (status == 54) {
        m_tdm.prompt().messageBox(
            QCoreApplication::translate("Messages",
                                        "No more free microphones. Please wait for a microphone and try later."),
            protocol::BoxKind::Information, protocol::OK);
    } else {
        // Any other failure status goes to the status line as its number.
        m_tdm.post(WM::StatusText, 0, status);
    }
    // Every failure path ends with transmission off and the user posted as not holding a
    // microphone (lParam 0).
    if (m_tdm.hooks().setTransmitting)
        m_tdm.hooks().setTransmitting(false);
    m_tdm.post(WM::MicrophoneTaken, user, 0);
}

void TParticipants::onMicrophoneReleased(const protocol::Message& m) {
    const std::int32_t user = m.header.userId;
    if (isOwn(user)) {
        if (m_tdm.hooks().setTransmitting)
            m_tdm.hooks().setTransmitting(false);
        setOwnMicrophone(false);
        // A microphone a moderator took away (43 first, then this echo) must not look ready to be switched on.
        emit micButtonStateChanged(own().maySpeak ? MicButtonState::Muted : MicButtonState::Disabled);
    }
    // The release and the output level reset are posted for every user, own or not.
    m_tdm.post(WM::MicrophoneTaken, user, 0);
    m_tdm.post(WM::OutputLevel, 0);
}

void TParticipants::onRequest(const protocol::Message& m) {
    auto r = m.payload();
    wire::RequestRecord request;
    request.read(r);
    // The beep comes before the lookup, so a request from an unknown sender still beeps.
    if (m_tdm.settings().BeepOnUserMotions)
        beep(200, 50);
    TUserNode* e = m_model.findParticipant(m.header.userId);
    if (!e)
        return;
    if (!isOwn(e->uid()))
        m_tdm.noticeActivity();
    // A raised hand keeps its number: the numbers are the order the hands went up in, and renumbering goes by
    // them, so clearing one here would send the first hand behind every later one.
    if (e->motionMask() != int(TMotion::Hand))
        e->setMotionIndex(0);
    // A microphone request toggles: none or forbidden becomes requesting, requesting becomes none,
    // and any other state is kept.
    if (request.kind() == MicrophoneRequest) {
        const auto mic = e->microphoneStatus();
        if (mic == TMicrophoneStatus::msNone || mic == TMicrophoneStatus::msForbidden)
            e->setMicrophoneStatus(TMicrophoneStatus::msRequesting);
        else if (mic == TMicrophoneStatus::msRequesting)
            e->setMicrophoneStatus(TMicrophoneStatus::msNone);
    } else if (request.kind() == WebcamRequest) {
        const auto cam = e->cameraStatus();
        // A webcam request toggles only between none and requesting; every other camera state is
        // kept.
        if (cam == TCameraStatus::csNone)
            e->setCameraStatus(TCameraStatus::csRequesting);
        else if (cam == TCameraStatus::csRequesting)
            e->setCameraStatus(TCameraStatus::csNone);
    }
}

void TParticipants::onMotionsCleared() {
    // Every entry loses its mask and any pending microphone or webcam request.
    for (int i = 0; i < m_model.participantCount(); ++i) {
        TUserNode* e = m_model.entryAt(i);
        e->setMotionMask(0);
        if (e->microphoneStatus() == TMicrophoneStatus::msRequesting)
            e->setMicrophoneStatus(TMicrophoneStatus::msNone);
        if (e->cameraStatus() == TCameraStatus::csRequesting)
            e->setCameraStatus(TCameraStatus::csNone);
    }
    clearAcknowledgements();
    m_model.renumberHands();
    m_tdm.post(WM::MotionCounters, 100);
}

void TParticipants::onMotion(const protocol::Message& m) {
    auto r = m.payload();
    const std::int32_t value = r.i32();
    if (TUserNode* e = m_model.findParticipant(m.header.userId))
        e->setMotionMask(value);
    // Hands are renumbered before the counters are posted with the new mask and its sender.
    m_model.renumberHands();
    m_tdm.post(WM::MotionCounters, value, m.header.userId);
    if (value != 0 && m_tdm.settings().BeepOnUserMotions)
        beep(500, 30);
    // A plain hand, or any value above kNumberedHandBase, from another user counts as activity.
    if ((value == int(TMotion::Hand) || value > kNumberedHandBase) && !isOwn(m.header.userId))
        m_tdm.noticeActivity();
}

void TParticipants::onKicked(const protocol::Message& m) {
    if (refused(m))
        return;
    auto r = m.payload();
    // The first four bytes are skipped; the reason is read as fixed-length Windows-1252 text and
    // stored before Kicked is posted.
    r.skip(4);
    m_kickReason = QString::fromStdString(wire::cp1252ToUtf8(wire::FixedText::read(r, kKickReasonChars)));
    m_tdm.post(WM::Kicked, m.header.userId);
}

} // namespace session
