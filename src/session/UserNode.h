#pragma once
// TUserNode: one participant entry. The entry's data and its state rules live here, in the core, so handlers
// and tests use it without widgets; session/ui/AuloraUserList paints every entry from this data and turns
// clicks into calls on it. Every setter updates the entry at once: it tells the owning model, which emits
// entryChanged for the list to repaint. Main thread only.

#include "wire/SessionRecords.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>

namespace session {

class TParticipantModel;

enum class TMicrophoneStatus : int { msNone, msRequesting, msGranted, msForbidden, msSpeaking };
enum class TCameraStatus : int { csNone, csRequesting, csGranted, csForbidden, csBroadcast };
enum class TUserType : int { utParticipant, utModerator, utSuperModerator };
/// usBusy is the audio-test state.
enum class TUserOnlineStatus : int { usOnline, usAway, usBusy };

/// Bits of the motion mask.
enum class TMotion : int { Hand = 1, Smile = 2, Clap = 4, Positive = 8, Negative = 16 };
/// A motion value above this is a raised hand carrying its position number (value - base).
inline constexpr int kNumberedHandBase = 1000;
/// A newly set motion (other than yes and no) blinks this many ticks, then stays visible.
inline constexpr int kBlinkTicks = 11;

/// Image indexes of the 16-pixel image list that the entry itself chooses.
namespace images {
inline constexpr int kHand = 9;
inline constexpr int kClap = 10;
inline constexpr int kSmile = 11;
inline constexpr int kContentReceived = 27;
inline constexpr int kTyping = 56;
inline constexpr int kPositive = 61;
inline constexpr int kNegative = 62;
inline constexpr int kSharing = 69;
inline constexpr int kRemoteControl = 70;
inline constexpr int kTypingSecond = 71;
} // namespace images

/// " (GMT+5:30)"-style suffix of the login and local-time lines. The sign is "+" for a negative bias and "-"
/// for a positive one; for 0 it is `zeroSign` (nothing on login lines, a blank on local-time lines).
QString gmtSuffix(std::int64_t biasMinutes, const QString& zeroSign);
/// "Logged In at: <time> (GMT..)": the login time moved by the room's offset and into the own time zone.
QString loginLine(double oleLoginTime, int roomOffsetMinutes, int ownBiasMinutes, const QString& timeFormat);
/// "User Time is: <time> (GMT..)" for a participant whose clock is utcNow - bias.
QString localTimeLine(const QDateTime& utcNow, int biasMinutes, const QString& timeFormat);

/// The texts of a participant's profile. The record carries them in the 8-bit code page (only the display name is
/// UTF-8); these are decoded.
struct ProfileTexts {
    QString location;
    QString profession;
    QString languages;
    QString gender;
    QString email;
};
ProfileTexts profileTexts(const wire::ParticipantRecord& record);

/// What a saved room keeps of an entry besides its record and name (playback's jumps restore it).
struct TUserNodeState {
    TMicrophoneStatus microphone = TMicrophoneStatus::msNone;
    TCameraStatus camera = TCameraStatus::csNone;
    TUserType type = TUserType::utParticipant;
    TUserOnlineStatus online = TUserOnlineStatus::usOnline;
    int motionMask = 0;
    int motionIndex = 0;
    int activityImageIndex = -1;
    int appShareStatus = 0;
    bool maySpeak = false;
    bool mayUseWebcam = false;
    bool mayWriteOnBoards = false;
};

class TUserNode {
public:
    TUserNode(TParticipantModel& model, const wire::ParticipantRecord& record, const QString& userName);
    ~TUserNode();
    TUserNode(const TUserNode&) = delete;
    TUserNode& operator=(const TUserNode&) = delete;

    std::int32_t uid() const { return m_record.userId(); }
    /// The record as received. Handlers keep its role value (code 99) and away byte (code 64) current.
    const wire::ParticipantRecord& record() const { return m_record; }
    wire::ParticipantRecord& record() { return m_record; }

    QString userName() const { return m_userName; }
    void setUserName(const QString& name);

    /// Values outside the enumeration are stored and hide the icon.
    TMicrophoneStatus microphoneStatus() const { return m_microphoneStatus; }
    void setMicrophoneStatus(TMicrophoneStatus status);
    TCameraStatus cameraStatus() const { return m_cameraStatus; }
    void setCameraStatus(TCameraStatus status);
    TUserType userType() const { return m_userType; }
    void setUserType(TUserType type);
    TUserOnlineStatus onlineStatus() const { return m_onlineStatus; }
    void setOnlineStatus(TUserOnlineStatus status);

    /// The motion value: setting it keeps the model's hand, yes and no counters right, picks the motion image
    /// and starts blinking (not for yes and no). A value above 1000 is a raised hand numbered value - 1000.
    int motionMask() const { return m_motionMask; }
    void setMotionMask(int value);
    bool hasMotion(TMotion motion) const { return (m_motionMask & int(motion)) != 0; }
    /// Sets or clears one bit and applies the whole mask.
    void setMotion(TMotion motion, bool on);

    /// Hand position number shown beside the motion icon; 0 = none.
    int motionIndex() const { return m_motionIndex; }
    void setMotionIndex(int number);
    /// -1 = no image.
    int motionImageIndex() const { return m_motionImageIndex; }
    /// A negative index hides the motion icon and clears the hand number.
    void setMotionImageIndex(int index);
    /// False while a blink tick has it hidden or when there is no motion.
    bool motionIconVisible() const { return m_motionIconVisible; }

    /// Content acknowledgement mark; a negative index hides it (stored as -1).
    int activityImageIndex() const { return m_activityImageIndex; }
    void setActivityImageIndex(int index);
    /// 0 none, 1 sharing, 2 given remote control.
    int appShareStatus() const { return m_appShareStatus; }
    void setAppShareStatus(int status);
    /// 0 none, 1 typing, 2 the second typing indicator.
    int typingStatus() const { return m_typingStatus; }
    void setTypingStatus(int status);

    /// Minutes, UTC = local + bias.
    int timeBias() const { return m_timeBias; }
    void setTimeBias(int minutes);
    QDateTime userLocalTime() const { return m_userLocalTime; }
    /// The local-time line of the card.
    QString infoText() const { return m_infoText; }
    void setInfoText(const QString& text);
    /// The login line of the card.
    QString additionalInfo() const { return m_additionalInfo; }
    void setAdditionalInfo(const QString& text);
    /// Recomputes the participant's local time and the local-time line from the model's clock.
    void refreshLocalTime();

    bool maySpeak() const { return m_maySpeak; }
    void setMaySpeak(bool on) { m_maySpeak = on; }
    bool mayUseWebcam() const { return m_mayUseWebcam; }
    void setMayUseWebcam(bool on) { m_mayUseWebcam = on; }
    bool mayWriteOnBoards() const { return m_mayWriteOnBoards; }
    void setMayWriteOnBoards(bool on) { m_mayWriteOnBoards = on; }

    /// The participant's picture for the card; null shows "noface.jpg".
    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);

    bool isExpanded() const { return m_expanded; }
    /// Expanding refreshes the local time; the model then reports itemExpanded.
    void setExpanded(bool on);
    /// The selected look only; the model's selected entry is the subject of the entry menu.
    bool isSelected() const { return m_selected; }
    void setSelected(bool on);
    /// Makes the entry the first row of the list.
    void moveToTop();

    TUserNodeState state() const;
    /// Applies a saved state through the setters, so the model's counters follow.
    void restore(const TUserNodeState& state);

private:
    friend class TParticipantModel;
    void changed();
    /// One tick of the blink timer: toggles the motion icon; after the last tick it stays visible.
    void blinkTick();

    TParticipantModel& m_model;
    wire::ParticipantRecord m_record;
    QString m_userName;
    TMicrophoneStatus m_microphoneStatus = TMicrophoneStatus::msNone;
    TCameraStatus m_cameraStatus = TCameraStatus::csNone;
    TUserType m_userType = TUserType::utParticipant;
    TUserOnlineStatus m_onlineStatus = TUserOnlineStatus::usOnline;
    int m_motionMask = 0;
    int m_motionIndex = 0;
    int m_motionImageIndex = -1;
    bool m_motionIconVisible = false;
    int m_activityImageIndex = -1;
    int m_appShareStatus = 0;
    int m_typingStatus = 0;
    int m_timeBias = 0;
    QDateTime m_userLocalTime;
    QString m_infoText;
    QString m_additionalInfo = QStringLiteral("Logged in at ");
    bool m_maySpeak = false;
    bool m_mayUseWebcam = false;
    bool m_mayWriteOnBoards = false;
    QImage m_picture;
    bool m_expanded = false;
    bool m_selected = false;
    QBasicTimer m_blinkTimer;
    int m_blinkCount = 0;
};

} // namespace session
