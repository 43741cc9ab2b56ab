/*
 * Implements a participant entry's state and the text helpers for its card. Each setter stores its
 * value and calls changed, which hands the entry to the model's entryStateChanged; setMotionMask
 * also reports the old and new mask to the model before storing and starts or stops blinking
 * through it, and blinkTick flips the icon until its count runs out. The time helpers turn OLE
 * dates and minute biases into localized time lines with a GMT suffix.
 */
#include "session/UserNode.h"

#include "session/ParticipantModel.h"
#include "wire/Text.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace session {

ProfileTexts profileTexts(const wire::ParticipantRecord& record) {
    // Each profile field is decoded from the 8-bit code page separately.
    const auto ansi = [](const std::string& bytes) { return QString::fromStdString(wire::cp1252ToUtf8(bytes)); };
    return {ansi(record.location()), ansi(record.profession()), ansi(record.languages()), ansi(record.gender()),
            ansi(record.email())};
}
namespace {

constexpr qint64 kMsPerDay = 86400000;

// The time of day of an OLE date; invalid (formatted as nothing) when the value is not a number.
QTime timeOfDay(double oleDate) {
    if (!std::isfinite(oleDate))
        return {};
    // Only the fraction of the day counts: 45000.75 gives 64800000 ms, 18:00, and floor keeps
    // negative dates right, -0.25 also giving 18:00.
    qint64 ms = std::llround((oleDate - std::floor(oleDate)) * double(kMsPerDay));
    // A fraction rounding up to a whole day wraps to midnight instead of an invalid time.
    if (ms >= kMsPerDay)
        ms = 0;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

} // namespace

QString gmtSuffix(std::int64_t biasMinutes, const QString& zeroSign) {
    // The bias counts the other way from the offset: -330 gives " (GMT+5:30)", 0 with an empty
    // zeroSign gives " (GMT0:00)".
    const QString sign = biasMinutes < 0 ? QStringLiteral("+") : biasMinutes > 0 ? QStringLiteral("-") : zeroSign;
    const std::int64_t magnitude = biasMinutes < 0 ? -biasMinutes : biasMinutes;
    return QStringLiteral(" (GMT%1%2:%3)").arg(sign).arg(magnitude / 60).arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString loginLine(double oleLoginTime, int roomOffsetMinutes, int ownBiasMinutes, const QString& timeFormat) {
    // The shift is turned into days: a room offset of 60 and an own bias of -120 add 180 minutes,
    // 0.125 of a day.
    const double shiftMinutes = double(roomOffsetMinutes) - double(ownBiasMinutes);
    const QTime time = timeOfDay(oleLoginTime + shiftMinutes / (24.0 * 60.0));
    return QCoreApplication::translate("Messages", "Logged In at: %1")
               .arg(QLocale::system().toString(time, timeFormat)) +
           gmtSuffix(ownBiasMinutes, QString());
}

QString localTimeLine(const QDateTime& utcNow, int biasMinutes, const QString& timeFormat) {
    // The participant's clock is UTC minus the bias, so a bias of -60 shows UTC plus one hour.
    const QTime time = utcNow.addSecs(-qint64(biasMinutes) * 60).time();
    return QCoreApplication::translate("Messages", "User Time is: %1")
               .arg(QLocale::system().toString(time, timeFormat)) +
           gmtSuffix(biasMinutes, QStringLiteral(" "));
}

TUserNode::TUserNode(TParticipantModel& model, const wire::ParticipantRecord& record, const QString& userName)
    : m_model(model), m_record(record), m_userName(userName), m_userLocalTime(model.utcNow().toLocalTime()) {}

TUserNode::~TUserNode() = default;

void TUserNode::changed() {
    m_model.entryStateChanged(this);
}

void TUserNode::setUserName(const QString& name) {
    m_userName = name;
    changed();
}

void TUserNode::setMicrophoneStatus(TMicrophoneStatus status) {
    m_microphoneStatus = status;
    changed();
}

void TUserNode::setCameraStatus(TCameraStatus status) {
    m_cameraStatus = status;
    changed();
}

void TUserNode::setUserType(TUserType type) {
    m_userType = type;
    changed();
}

void TUserNode::setOnlineStatus(TUserOnlineStatus status) {
    m_onlineStatus = status;
    changed();
}

void TUserNode::setMotionMask(int value) {
    // Exactly 1000 is not a numbered hand; 1003 is hand number 3 and is stored as the Hand bit
    // alone.
    const bool numberedHand = value > kNumberedHandBase;
    const int stored = numberedHand ? int(TMotion::Hand) : value;
    // The model gets the old and new mask before the store so its counters can compare them.
    m_model.motionChanging(m_motionMask, stored);
    m_motionMask = stored;
    m_motionImageIndex = -1;
    m_blinkCount = 0;
    // Yes and no answers are counted at a glance; everything else draws the eye.
    if (value > 0 && value != int(TMotion::Positive) && value != int(TMotion::Negative))
        m_model.startBlinking(m_blinkTimer);
    else
        m_blinkTimer.stop();

    if (numberedHand) {
        m_motionImageIndex = images::kHand;
        m_motionIndex = value - kNumberedHandBase;
    } else {
        // Only single motions match; a mask with several bits, such as 3, keeps image -1 and the
        // previous hand number.
        switch (value) {
        case int(TMotion::Hand):
            m_motionImageIndex = images::kHand;
            // An unnumbered hand takes the model's hands count as it stands after motionChanging.
            m_motionIndex = m_model.handsCount();
            break;
        case int(TMotion::Smile):
            m_motionImageIndex = images::kSmile;
            break;
        case int(TMotion::Clap):
            m_motionImageIndex = images::kClap;
            break;
        case int(TMotion::Positive):
            m_motionImageIndex = images::kPositive;
            break;
        case int(TMotion::Negative):
            m_motionImageIndex = images::kNegative;
            break;
        default:
            break;
        }
    }
    // Visibility follows the stored mask, so a numbered hand stored as 1 shows its icon.
    m_motionIconVisible = m_motionMask > 0;
    changed();
}

void TUserNode::setMotion(TMotion motion, bool on) {
    // The bits operate on the stored mask, so a numbered hand's number is not carried into the new
    // value.
    setMotionMask(on ? (m_motionMask | int(motion)) : (m_motionMask & ~int(motion)));
}

void TUserNode::setMotionIndex(int number) {
    // Zero and negative numbers both mean no number.
    m_motionIndex = number > 0 ? number : 0;
    changed();
}

void TUserNode::setMotionImageIndex(int index) {
    if (index < 0) {
        m_motionImageIndex = -1;
        m_motionIconVisible = false;
        m_motionIndex = 0;
    } else {
        m_motionImageIndex = index;
        m_motionIconVisible = true;
    }
    changed();
}

void TUserNode::blinkTick() {
    m_motionIconVisible = !m_motionIconVisible;
    // Each tick toggles the icon; the eleventh stops the timer and forces it visible whatever the
    // toggle left.
    if (++m_blinkCount >= kBlinkTicks) {
        m_blinkTimer.stop();
        m_motionIconVisible = true;
    }
    changed();
}

void TUserNode::setActivityImageIndex(int index) {
    m_activityImageIndex = index < 0 ? -1 : index;
    changed();
}

void TUserNode::setAppShareStatus(int status) {
    m_appShareStatus = status;
    changed();
}

void TUserNode::setTypingStatus(int status) {
    m_typingStatus = status;
    changed();
}

void TUserNode::setTimeBias(int minutes) {
    m_timeBias = minutes;
    changed();
}

void TUserNode::setInfoText(const QString& text) {
    m_infoText = text;
    changed();
}

void TUserNode::setAdditionalInfo(const QString& text) {
    m_additionalInfo = text;
    changed();
}

void TUserNode::refreshLocalTime() {
    const QDateTime now = m_model.utcNow();
    m_userLocalTime = now.addSecs(-qint64(m_timeBias) * 60);
    m_infoText = localTimeLine(now, m_timeBias, m_model.timeFormat());
    changed();
}

void TUserNode::setPicture(const QImage& picture) {
    m_picture = picture;
    changed();
}

void TUserNode::setExpanded(bool on) {
    m_expanded = on;
    // Collapsing does not call changed here; only the model's expansionChanged reports it.
    if (on)
        refreshLocalTime();
    m_model.expansionChanged(this, on);
}

void TUserNode::setSelected(bool on) {
    m_selected = on;
    changed();
}

void TUserNode::moveToTop() {
    m_model.moveToTop(this);
}

TUserNodeState TUserNode::state() const {
    // The name, picture, typing status, time bias and texts are not part of the saved state.
    return {m_microphoneStatus,   m_cameraStatus,   m_userType, m_onlineStatus, m_motionMask,      m_motionIndex,
            m_activityImageIndex, m_appShareStatus, m_maySpeak, m_mayUseWebcam, m_mayWriteOnBoards};
}

void TUserNode::restore(const TUserNodeState& s) {
    setMicrophoneStatus(s.microphone);
    setCameraStatus(s.camera);
    setUserType(s.type);
    setOnlineStatus(s.online);
    // The mask goes before the hand number so the saved number replaces the one setMotionMask
    // picked; each setter reports its own change, while the three permission setters report none.
    setMotionMask(s.motionMask);
    setMotionIndex(s.motionIndex);
    setActivityImageIndex(s.activityImageIndex);
    setAppShareStatus(s.appShareStatus);
    setMaySpeak(s.maySpeak);
    setMayUseWebcam(s.mayUseWebcam);
    setMayWriteOnBoards(s.mayWriteOnBoards);
}

} // namespace session
