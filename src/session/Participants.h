#pragma once
// TParticipants: the participant events and moderation of a room. Handles the participant codes, keeps the
// participant model and the own permission flags (held by the hub) right, and sends the moderation and
// motion messages. Reports upward through signals; main thread only.

#include "protocol/TDM.h"
#include "session/ParticipantModel.h"

#include <QObject>

namespace session {

/// Microphone button states of the main window.
enum class MicButtonState : int { NotBroadcasting = 0, Muted = 2, Disabled = 3, Active = 4 };

/// Request kinds of code 15.
enum RequestKind : std::uint8_t { MicrophoneRequest = 8, WebcamRequest = 9 };

class TParticipants : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    static constexpr int kKickReasonChars = 49;

    explicit TParticipants(protocol::TDM& tdm);

    TParticipantModel& model() { return m_model; }
    const protocol::OwnPermissions& own() const { return m_tdm.ownPermissions(); }
    /// The display name of a participant, empty when unknown.
    QString displayName(std::int32_t id) const;

    // --- sending
    void requestParticipantList();
    void requestStatusList();
    void takeMicrophone();
    void releaseMicrophone();
    void sendRequest(std::int32_t value, RequestKind kind);
    void clearMotions();
    /// Hides every acknowledgement mark (code 55), before something new asks for them.
    void clearAcknowledgements();
    void setMicrophone(std::int32_t user, bool give);
    void setBoards(std::int32_t user, bool allow);
    /// Sends at most 49 characters of the trimmed reason.
    void kick(std::int32_t user, const QString& reason);
    void setAway(int state);
    void setRole(std::int32_t user, std::int32_t roleValue);
    void sendMotion(int value);
    /// The motion buttons: the motion's value when the own entry does not show it, else 0.
    void toggleMotion(TMotion motion);
    /// The "Speak" action: gives the microphone back when it is on, else asks for one. A microphone taken this
    /// way is latched on: the push-to-talk key leaves it alone.
    void toggleSpeak();
    /// The push-to-talk key went down: asks for the microphone unless "Speak" is checked already or the own user
    /// may not speak.
    void pushToTalkPressed();
    /// The push-to-talk key came up: gives the microphone back unless "Speak" latched it on or the own user may
    /// not speak.
    void pushToTalkReleased();
    /// A moderator clicked a participant's microphone image.
    void microphoneImageClicked(TUserNode* entry);

    /// Own flags and role-dependent actions from the roles (room entry, own role change).
    void applyRoleActions();
    /// Empties the list and clears the own flags (room entry).
    void reset();

signals:
    void micButtonStateChanged(session::MicButtonState state);
    /// The "Speak" action: enabled while the own user may speak; checked while the microphone is on.
    void speakActionChanged(bool enabled, bool checked);
    void moderationActionsVisible(bool visible);
    void participantsHeaderChanged(const QString& header);
    /// The own permission flags (OwnPermissions) may have changed: actions that depend on them follow.
    void ownPermissionsChanged();

private:
    static protocol::ParticipantInfo info(const TUserNode& entry);
    void registerHandlers();
    /// The participant list's saved states (ParticipantsState.cpp).
    void registerPlaybackSupport();
    bool refused(const protocol::Message& m);
    void onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam);
    void onParticipantList(const protocol::Message& m);
    void onJoined(const protocol::Message& m, bool withStatus);
    void onLeft(const protocol::Message& m);
    void onStatusList(const protocol::Message& m);
    void applyStatus(const wire::ParticipantStatusRecord& status);
    void onMicrophoneTaken(const protocol::Message& m);
    void onMicrophoneReleased(const protocol::Message& m);
    void onRequest(const protocol::Message& m);
    void onMotionsCleared();
    void onMotion(const protocol::Message& m);
    void onKicked(const protocol::Message& m);
    void applyMicrophoneRights(bool takeAway, std::int32_t user);
    void applyRoleChange(std::int32_t user, std::int32_t roleValue);
    void showKickNotice(std::int32_t remover);
    void setOwnMicrophone(bool on);
    void emitSpeak();
    void chatLine(const QString& label, const QString& text, std::uint32_t colour);
    /// A system line that tells the own user a moderator changed one of its rights.
    void tellOwnChange(const QString& text);
    void beep(int frequencyHz, int durationMs);
    void sendUser(std::uint16_t code, std::int32_t user);
    bool isOwn(std::int32_t id) const { return id == m_tdm.ownUserId(); }

    protocol::TDM& m_tdm;
    TParticipantModel m_model;
    std::uint16_t m_requestCounter = 0;
    bool m_speakLatched = false; // the microphone was turned on with "Speak", not with the push-to-talk key
    QString m_kickReason;
};

} // namespace session
