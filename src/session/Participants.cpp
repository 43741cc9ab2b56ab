/*
 * Implements the participant subsystem on top of the hub. The constructor copies ShowMe and
 * playback into the model, registers the message handlers and playback state keepers, and listens
 * to the hub's window messages. It also installs hub hooks so other code can query participants,
 * release the microphone, clear acknowledgements or set typing state. The sending methods build a
 * payload and hand it to the hub. The microphone methods keep the own permission flags and the
 * speak latch in step, then emit speakActionChanged. Window messages update the entry found by id
 * and, for the own user, the own flags and the role-dependent signals.
 */
#include "session/Participants.h"

#include "protocol/MessageCatalogue.h"
#include "wire/OleDate.h"
#include "wire/SessionRecords.h"

#include <QCoreApplication>

namespace session {

using protocol::code;
using protocol::Msg;

// The hooks capture this, so each hub call through them runs on this object. countChanged is
// relayed as a fresh header string, so the header follows every add and remove.
TParticipants::TParticipants(protocol::TDM& tdm) : m_tdm(tdm) {
    m_model.setShowMe(tdm.settings().ShowMe);
    m_model.setPlayback(tdm.playback());
    registerHandlers();
    registerPlaybackSupport();
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, &TParticipants::onWindowMessage);
    connect(&m_model, &TParticipantModel::countChanged, this,
            [this] { emit participantsHeaderChanged(m_model.participantsHeader()); });
    tdm.hooks().resetParticipants = [this] { reset(); };
    tdm.hooks().applyRoleActions = [this] { applyRoleActions(); };
    // Unknown ids give nullopt rather than an empty info.
    tdm.hooks().participant = [this](std::int32_t id) -> std::optional<protocol::ParticipantInfo> {
        const TUserNode* e = m_model.findParticipant(id);
        if (!e)
            return std::nullopt;
        return info(*e);
    };
    // Returns one info per entry, in list order.
    tdm.hooks().participants = [this] {
        std::vector<protocol::ParticipantInfo> all;
        for (int i = 0; i < m_model.participantCount(); ++i)
            all.push_back(info(*m_model.entryAt(i)));
        return all;
    };
    // Goes through toggleSpeak, so the release only happens while connected and allowed to speak,
    // and setOwnMicrophone(false) also drops the speak latch.
    tdm.hooks().releaseMicrophone = [this] {
        if (own().microphoneOn)
            toggleSpeak();
    };
    tdm.hooks().clearAcknowledgements = [this] { clearAcknowledgements(); };
    tdm.hooks().setTyping = [this](std::int32_t id, int state) {
        if (TUserNode* e = m_model.findParticipant(id))
            e->setTypingStatus(state);
    };
}

protocol::ParticipantInfo TParticipants::info(const TUserNode& e) {
    // The display name is decoded from the record's UTF-8 bytes; the role is passed as the raw
    // record value.
    return {e.uid(), QString::fromUtf8(e.record().displayName().c_str()), e.record().roleValue()};
}

QString TParticipants::displayName(std::int32_t id) const {
    const TUserNode* e = m_model.findParticipant(id);
    return e ? e->userName() : QString();
}

void TParticipants::chatLine(const QString& label, const QString& text, std::uint32_t colour) {
    // The hook is optional; when it is unset the line is dropped.
    if (m_tdm.hooks().addSystemChatLine)
        m_tdm.hooks().addSystemChatLine(label, text, colour);
}

void TParticipants::beep(int frequencyHz, int durationMs) {
    if (m_tdm.hooks().beep)
        m_tdm.hooks().beep(frequencyHz, durationMs);
}

// The payload is just the 32-bit user id after the command code.
void TParticipants::sendUser(std::uint16_t command, std::int32_t user) {
    m_tdm.sendI32(command, user);
}

void TParticipants::requestParticipantList() {
    m_tdm.send(code(Msg::msgParticipantList));
}
void TParticipants::requestStatusList() {
    m_tdm.send(code(Msg::msgStatusList));
}
void TParticipants::takeMicrophone() {
    m_tdm.send(code(Msg::msgMicTake));
}

void TParticipants::releaseMicrophone() {
    // Transmitting is stopped locally before the server is told, and only if the hook is set.
    if (m_tdm.hooks().setTransmitting)
        m_tdm.hooks().setTransmitting(false);
    m_tdm.send(code(Msg::msgMicRelease));
}

// m_requestCounter is 16-bit and pre-incremented, so the first request is numbered 1 and the one
// after 65535 is numbered 0.
void TParticipants::sendRequest(std::int32_t value, RequestKind kind) {
    wire::RequestRecord r;
    r.setRequestNumber(++m_requestCounter);
    r.setSenderId(m_tdm.ownUserId());
    r.setValue(value);
    r.setRequestTime(wire::oleNow());
    r.setKind(kind);
    m_tdm.send(code(Msg::msgRequest), {r.raw()});
}

void TParticipants::clearMotions() {
    // Local acknowledgement marks are cleared before the clear request goes out.
    clearAcknowledgements();
    m_tdm.send(code(Msg::msgClearMotions));
}

void TParticipants::clearAcknowledgements() {
    // An image index of -1 hides the entry's acknowledgement mark.
    for (int i = 0; i < m_model.participantCount(); ++i)
        m_model.entryAt(i)->setActivityImageIndex(-1);
}

void TParticipants::setMicrophone(std::int32_t user, bool give) {
    sendUser(code(give ? Msg::msgMicGive : Msg::msgMicDeprive), user);
}

void TParticipants::setBoards(std::int32_t user, bool allow) {
    sendUser(code(allow ? Msg::msgBoardGive : Msg::msgBoardDeprive), user);
}

// Payload is the user id (4 bytes) followed by a fixed 49-character text field, in a 54-byte
// buffer. Example: "  off topic  " is trimmed to "off topic", cut to at most 49 QChars, then
// converted to CP-1252.
void TParticipants::kick(std::int32_t user, const QString& reason) {
    wire::ByteWriter w(4 + kKickReasonChars + 1);
    w.i32(user);
    wire::FixedText::write(w, wire::utf8ToCp1252(reason.trimmed().left(kKickReasonChars).toStdString()),
                           kKickReasonChars);
    m_tdm.send(code(Msg::msgKick), {w.buffer()});
}

void TParticipants::setAway(int state) {
    // Only the low byte of state is sent; for example, 258 goes out as 2.
    const std::uint8_t b = static_cast<std::uint8_t>(state);
    m_tdm.send(code(Msg::msgStepOut), {std::span(&b, 1)});
}

void TParticipants::setRole(std::int32_t user, std::int32_t roleValue) {
    // Eight bytes: the user id, then the role value.
    wire::ByteWriter w(8);
    w.i32(user);
    w.i32(roleValue);
    m_tdm.send(code(Msg::msgSetRole), {w.buffer()});
}

void TParticipants::sendMotion(int value) {
    m_tdm.sendI32(code(Msg::msgMotion), value);
}

// Does nothing in playback. With no own entry the motion's value is sent, so a motion can be
// raised before the own entry exists; sending 0 takes it down.
void TParticipants::toggleMotion(TMotion motion) {
    if (m_tdm.playback())
        return;
    const TUserNode* own = m_model.ownEntry();
    sendMotion(own && own->hasMotion(motion) ? 0 : static_cast<int>(motion));
}

// The take or release message is sent before the own flag changes. Only the "on" path sets the
// latch, and the "off" path clears it inside setOwnMicrophone.
void TParticipants::toggleSpeak() {
    if (!m_tdm.connected() || !own().maySpeak)
        return;
    if (own().microphoneOn) {
        releaseMicrophone();
        setOwnMicrophone(false);
    } else {
        takeMicrophone();
        setOwnMicrophone(true);
        m_speakLatched = true;
    }
}

void TParticipants::pushToTalkPressed() {
    // Ignored while "Speak" holds the microphone, so pressing the key never doubles a take.
    if (!m_tdm.connected() || own().microphoneOn || m_speakLatched || !own().maySpeak)
        return;
    takeMicrophone();
    setOwnMicrophone(true);
}

void TParticipants::pushToTalkReleased() {
    // While latched, releasing the key leaves a microphone turned on with "Speak" alone; otherwise
    // the release is sent even if the microphone is already off.
    if (!m_tdm.connected() || m_speakLatched || !own().maySpeak)
        return;
    releaseMicrophone();
    setOwnMicrophone(false);
}

void TParticipants::setOwnMicrophone(bool on) {
    // Turning the microphone off always drops the latch, so the push-to-talk key works again
    // afterwards.
    m_tdm.ownPermissions().microphoneOn = on;
    if (!on)
        m_speakLatched = false;
    emitSpeak();
}

void TParticipants::emitSpeak() {
    emit speakActionChanged(own().maySpeak, own().microphoneOn);
}

void TParticipants::microphoneImageClicked(TUserNode* entry) {
    // Only an own account role of 1000 or more acts on the click. Requesting or forbidden gives
    // the microphone, granted takes it back, and speaking asks for confirmation first.
    if (!entry || m_tdm.ownUser().accountRole() < 1000)
        return;
    switch (entry->microphoneStatus()) {
    case TMicrophoneStatus::msRequesting:
    case TMicrophoneStatus::msForbidden:
        setMicrophone(entry->uid(), true);
        break;
    case TMicrophoneStatus::msGranted:
        setMicrophone(entry->uid(), false);
        break;
    case TMicrophoneStatus::msSpeaking:
        // A click on the own speaking entry does nothing, and no confirmation box is shown.
        if (!isOwn(entry->uid()) &&
            m_tdm.prompt().messageBox(QCoreApplication::translate(
                                          "Messages", "This participant is currently using the microphone. \r\nDo you "
                                                      "want to disable his/her microphone?"),
                                      protocol::BoxKind::Confirmation, protocol::Yes | protocol::No) == protocol::Yes)
            setMicrophone(entry->uid(), false);
        break;
    default:
        break;
    }
}

// The hub's moderator flag drives speaking and boards. The third flag and webcam also need the
// room's flag to be non-zero, for example a moderator in a room whose permissionFlag1354 is 0 gets
// no webcam.
void TParticipants::applyRoleActions() {
    const bool moderator = m_tdm.moderator();
    auto& own = m_tdm.ownPermissions();
    own.maySpeak = moderator;
    emit micButtonStateChanged(own.maySpeak ? MicButtonState::Muted : MicButtonState::Disabled);
    emitSpeak();
    own.mayWriteBoards = moderator;
    own.thirdFlag = moderator && m_tdm.room().permissionFlag1099() != 0;
    own.webcamAllowed = moderator && m_tdm.room().permissionFlag1354() != 0;
    emit ownPermissionsChanged();
    emit moderationActionsVisible(moderator);
    if (m_tdm.hooks().boardPermissionChanged)
        m_tdm.hooks().boardPermissionChanged();
}

// The list is emptied before the context is re-read from the hub, so entries added afterwards use
// the new room's id, bias, offset and ShowMe. The own flags go back to their defaults.
void TParticipants::reset() {
    m_model.clearParticipants();
    m_model.setOwnUserId(m_tdm.ownUserId());
    m_model.setOwnTimeZoneBias(m_tdm.ownUser().timeZoneBias());
    m_model.setRoomTimeOffset(m_tdm.room().timeOffsetMinutes());
    m_model.setShowMe(m_tdm.settings().ShowMe);
    m_tdm.ownPermissions() = {};
    m_speakLatched = false;
    emit participantsHeaderChanged(m_model.participantsHeader());
}

void TParticipants::onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam) {
    // For most messages wParam is the user id. MicrophoneRights reverses this: wParam is the
    // take-away flag and lParam the user.
    const auto user = static_cast<std::int32_t>(wParam);
    switch (message) {
    case protocol::WM::MicrophoneTaken:
        if (TUserNode* e = m_model.findParticipant(user)) {
            // lParam 1 means the user started speaking and moves to the top. Any other value
            // restores granted or forbidden, and playback always counts as granted.
            if (lParam == 1) {
                e->setMicrophoneStatus(TMicrophoneStatus::msSpeaking);
                e->moveToTop();
            } else {
                e->setMicrophoneStatus(m_tdm.playback() || e->maySpeak() ? TMicrophoneStatus::msGranted
                                                                         : TMicrophoneStatus::msForbidden);
            }
        }
        break;
    case protocol::WM::MicrophoneRights:
        applyMicrophoneRights(wParam == 1, static_cast<std::int32_t>(lParam));
        break;
    case protocol::WM::AwayState:
        if (TUserNode* e = m_model.findParticipant(user)) {
            // The same lParam is both the shown online status and the away byte stored in the
            // record.
            e->setOnlineStatus(static_cast<TUserOnlineStatus>(lParam));
            e->record().setAwayState(static_cast<std::uint8_t>(lParam));
        }
        break;
    case protocol::WM::RoleChanged:
        applyRoleChange(user, static_cast<std::int32_t>(lParam));
        break;
    case protocol::WM::Kicked:
        showKickNotice(user);
        break;
    default:
        break;
    }
}

// Taking rights away forbids the entry, and for the own user also disables the button and releases
// a microphone that is on. Granting marks another user's entry as granted at once. The own entry
// changes only while the own microphone is off, so a speaking own entry keeps its look.
void TParticipants::applyMicrophoneRights(bool takeAway, std::int32_t user) {
    TUserNode* e = m_model.findParticipant(user);
    auto& own = m_tdm.ownPermissions();
    if (takeAway) {
        if (e) {
            e->setMicrophoneStatus(TMicrophoneStatus::msForbidden);
            e->setMaySpeak(false);
        }
        if (isOwn(user)) {
            own.maySpeak = false;
            emit micButtonStateChanged(MicButtonState::Disabled);
            if (own.microphoneOn) {
                releaseMicrophone();
                setOwnMicrophone(false);
            }
            emitSpeak();
        }
        return;
    }
    if (e)
        e->setMaySpeak(true);
    if (!isOwn(user)) {
        if (e)
            e->setMicrophoneStatus(TMicrophoneStatus::msGranted);
        return;
    }
    own.maySpeak = true;
    if (!own.microphoneOn) {
        if (e)
            e->setMicrophoneStatus(TMicrophoneStatus::msGranted);
        emit micButtonStateChanged(MicButtonState::Muted);
    }
    emitSpeak();
}

void TParticipants::tellOwnChange(const QString& text) {
    if (!m_tdm.settings().HideSystemMessagesInChat)
        chatLine(QCoreApplication::translate("Messages", "System"), text, protocol::kColourBlue);
}

// An entry becomes a moderator for any role value above 0, but the own user counts as moderator
// only from 1000. For example, 500 makes the entry a moderator that may speak while the own flags
// stay off. A speaking entry keeps its microphone status.
void TParticipants::applyRoleChange(std::int32_t user, std::int32_t roleValue) {
    if (TUserNode* e = m_model.findParticipant(user)) {
        const bool speaking = e->microphoneStatus() == TMicrophoneStatus::msSpeaking;
        e->setUserType(roleValue > 0 ? TUserType::utModerator : TUserType::utParticipant);
        e->setMaySpeak(roleValue > 0);
        if (!speaking)
            e->setMicrophoneStatus(roleValue > 0 ? TMicrophoneStatus::msGranted : TMicrophoneStatus::msForbidden);
        e->record().setRoleValue(roleValue);
    }
    if (!isOwn(user))
        return;
    const bool moderator = roleValue >= 1000;
    // This is compared with the hub's state before applyOwnRole, so the chat line appears only on
    // a real change.
    if (moderator != m_tdm.moderator())
        tellOwnChange(
            moderator
                ? QCoreApplication::translate("Messages", "A moderator has made you a moderator of this session.")
                : QCoreApplication::translate("Messages", "A moderator has made you a participant of this session."));
    auto& own = m_tdm.ownPermissions();
    m_tdm.ownUser().setAccountRole(roleValue);
    m_tdm.ownUser().setRoomRole(roleValue);
    own.maySpeak = moderator;
    own.mayWriteBoards = moderator;
    own.thirdFlag = moderator && m_tdm.room().permissionFlag1099() != 0;
    own.webcamAllowed = moderator && m_tdm.room().permissionFlag1354() != 0;
    emit ownPermissionsChanged();
    // While the microphone is on, the button is left in its current state.
    if (!own.microphoneOn)
        emit micButtonStateChanged(moderator ? MicButtonState::Muted : MicButtonState::Disabled);
    emitSpeak();
    emit moderationActionsVisible(moderator);
    m_tdm.applyOwnRole(moderator);
    if (m_tdm.hooks().boardPermissionChanged)
        m_tdm.hooks().boardPermissionChanged();
}

void TParticipants::showKickNotice(std::int32_t remover) {
    // Playback replays kicks silently. The text names the remover only when that id is in the
    // list, otherwise it reads as an administrator ending the session; both use m_kickReason as
    // stored.
    if (m_tdm.playback())
        return;
    const QString name = displayName(remover);
    const QString text =
        m_model.findParticipant(remover)
            ? QCoreApplication::translate("Messages", "You've just been removed from the session by %1\r\nReason: %2")
                  .arg(name, m_kickReason)
            : QCoreApplication::translate("Messages", "Your session was terminated by an administrator\r\nwith the "
                                                      "following message:\r\n%1")
                  .arg(m_kickReason);
    m_tdm.prompt().messageBox(text, protocol::BoxKind::Warning, protocol::OK);
    emit m_tdm.closeRequested(false);
}

} // namespace session
