/*
 * Converts between protocol::Settings plus the room's audio values and the Settings dialog's
 * control values, and carries out the dialog's page rules and its OK sequence. formFromSettings
 * and formToSettings walk the same kAlertFlags and box tables, so both directions use the same
 * positions. load remembers the form it built, and accept compares the submitted form against it
 * to decide which room values to send and whether the voice channel must be restored. Every side
 * effect of accept runs inside step, so one throwing call leaves the later steps and the save in
 * place.
 */
#include "session/SettingsEditor.h"

#include "audio/SoundUtils.h"
#include "polls/FavouritePolls.h"
#include "protocol/Settings.h"
#include "protocol/TDM.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <functional>

namespace session {

namespace {

// Returns the box position of a stored value, or -1 when the table lacks it: in kPushToTalkKeys,
// 16 gives 2 and 99 gives -1.
template <std::size_t N>
int positionOf(const std::array<int, N>& values, int value) {
    const auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : int(it - values.begin());
}

// A stored device id the list does not hold selects the first device, when there is one.
int devicePosition(int storedId, int count) {
    if (count <= 0)
        return -1;
    // With 3 devices, a stored 1 stays 1, a stored 5 or -1 becomes 0, and with no devices the
    // result is -1, nothing selected.
    return storedId >= 0 && storedId < count ? storedId : 0;
}

// The Alerts page's boxes and their flags; an inverted box shows the flag's opposite.
struct AlertFlag {
    bool TSettingsForm::*box;
    bool protocol::Settings::*flag;
    bool inverted;
};

// Both directions loop over this table, and comparing with != against inverted works as exclusive
// or: NoPopUpsOnPostIt true shows rollOutNotes unchecked, and an unchecked box stores true again.
const AlertFlag kAlertFlags[] = {
    {&TSettingsForm::beepOnUserConnect, &protocol::Settings::BeepOnUserConnect, false},
    {&TSettingsForm::beepOnUserDisconnect, &protocol::Settings::BeepOnUserDisconnect, false},
    {&TSettingsForm::hideSystemMessages, &protocol::Settings::HideSystemMessagesInChat, false},
    {&TSettingsForm::beepOnNewMessage, &protocol::Settings::BeepOnNewMessage, false},
    {&TSettingsForm::beepOnUserMotions, &protocol::Settings::BeepOnUserMotions, false},
    {&TSettingsForm::rollOutNotes, &protocol::Settings::NoPopUpsOnPostIt, true},
    {&TSettingsForm::rollOutChat, &protocol::Settings::DonPopUpChatMessages, true},
    {&TSettingsForm::blockPopups, &protocol::Settings::BlockPopups, false},
    {&TSettingsForm::showMe, &protocol::Settings::ShowMe, false},
    {&TSettingsForm::showTips, &protocol::Settings::ShowModeratorTips, false},
    {&TSettingsForm::bringToFront, &protocol::Settings::FlashOnActions, false},
};

// One step of OK: a failure is swallowed so the later steps and the save still run.
void step(const std::function<void()>& run) {
    // Only std::exception and types derived from it are swallowed.
    try {
        run();
    } catch (const std::exception&) {
    }
}

} // namespace

TSettingsForm formFromSettings(const protocol::Settings& s, std::int32_t codecIndex, std::int32_t talkerLimit,
                               int playbackDevices, int captureDevices) {
    TSettingsForm f;
    // Without UseProxy the box shows the first type; otherwise SocksVersion is kept in range, so 7
    // shows position 4.
    f.proxyType = s.UseProxy ? std::clamp(s.SocksVersion, 0, kProxyTypeCount - 1) : 0;
    f.proxyHost = s.ProxyHost;
    f.proxyPort = s.ProxyPort;
    f.proxyAuthentication = s.ProxyAuthentication;
    f.proxyUserName = s.ProxyUserName;
    f.proxyPassword = s.ProxyPassword;

    f.playbackDevice = devicePosition(s.AudioOutDeviceID, playbackDevices);
    f.captureDevice = devicePosition(s.AudioInDeviceID, captureDevices);
    f.pushToTalk = positionOf(kPushToTalkKeys, s.PushToTalkKey);

    // A codec index with no quality level leaves the box with nothing selected.
    f.qualityLevel = audio::CodecIndexToQualityLevel(codecIndex).value_or(-1);
    // The box position is the limit minus one, so a limit of 0 or 1 shows position 0.
    f.talkers = std::clamp(talkerLimit, 1, audio::kMaxTalkerLimit) - 1;

    f.sensitivityControl = !s.DoNotSuppressSilence;
    // The threshold is divided by the step and rounded: 100 gives 3.125, shown as 3, and anything
    // past 1040 shows the maximum of 32.
    f.sensitivity =
        std::clamp(int(std::lround(s.SilenceSuppressionLevel / double(kSensitivityStep))), 0, kSensitivityMax);
    f.automaticMicAdjustment = s.AutomaticMicAdjustment;

    for (const AlertFlag& a : kAlertFlags)
        f.*a.box = s.*a.flag != a.inverted;

    f.recordingReminder = s.ShowRecReminder;
    f.recorderName = s.RecorderUserName;

    f.smoothHandwriting = !s.SmoothingDisabled;
    f.turnOffAero = s.TurnOffAero;
    // An unknown stored compression shows the first entry.
    f.imageCompression = std::max(0, positionOf(kImageCompressions, s.ImageObjectCompression));

    f.camera = s.DefaultVideoCamera;
    // Only the width decides: 176 gives position 1, 320 gives 2, every other width the 160 x 120
    // entry.
    f.frameSize = s.VideoFrame_Width == 176 ? 1 : s.VideoFrame_Width == 320 ? 2 : 0;
    return f;
}

void formToSettings(const TSettingsForm& f, bool accountModerator, protocol::Settings& s) {
    s.UseProxy = f.proxyType > 0;
    // SocksVersion is written even for the first type, with UseProxy false.
    s.SocksVersion = std::clamp(f.proxyType, 0, kProxyTypeCount - 1);
    s.ProxyHost = f.proxyHost.trimmed();
    s.ProxyPort = f.proxyPort;
    s.ProxyAuthentication = f.proxyAuthentication;
    s.ProxyUserName = f.proxyUserName;
    s.ProxyPassword = f.proxyPassword;

    // A list with nothing selected (-1) keeps the stored device.
    if (f.playbackDevice >= 0)
        s.AudioOutDeviceID = f.playbackDevice;
    if (f.captureDevice >= 0)
        s.AudioInDeviceID = f.captureDevice;
    if (f.pushToTalk >= 0 && f.pushToTalk < int(kPushToTalkKeys.size()))
        s.PushToTalkKey = kPushToTalkKeys[std::size_t(f.pushToTalk)];

    s.DoNotSuppressSilence = !f.sensitivityControl;
    // The slider position times the step: 3 stores 96, so a stored 100 comes back as 96 after one
    // OK.
    s.SilenceSuppressionLevel = std::clamp(f.sensitivity, 0, kSensitivityMax) * kSensitivityStep;
    s.AutomaticMicAdjustment = f.automaticMicAdjustment;

    for (const AlertFlag& a : kAlertFlags)
        s.*a.flag = f.*a.box != a.inverted;

    // A user below the account role of 1000 always stores the reminder as off.
    s.ShowRecReminder = f.recordingReminder && accountModerator;
    s.RecorderUserName = f.recorderName;

    s.SmoothingDisabled = !f.smoothHandwriting;
    s.TurnOffAero = f.turnOffAero;
    // Positions outside 0..2 are pulled to the nearest end before indexing, as for the frame size
    // below.
    s.ImageObjectCompression = kImageCompressions[std::size_t(std::clamp(f.imageCompression, 0, 2))];

    // An empty camera text keeps the stored camera.
    if (!f.camera.isEmpty())
        s.DefaultVideoCamera = f.camera;
    const FrameSize size = kFrameSizes[std::size_t(std::clamp(f.frameSize, 0, 2))];
    s.VideoFrame_Width = size.width;
    s.VideoFrame_Height = size.height;
}

ProxyFieldsEnabled proxyFieldsEnabled(const TSettingsForm& form) {
    const bool server = form.proxyType > 0;
    return {server, server && form.proxyAuthentication};
}

QString qualityWarning(int level) {
    // Level 0 and level 2 warn; 1 and any other value give an empty text.
    if (level == 0)
        return QCoreApplication::translate(
            "Messages", "You are switching to a lower audio quality level!\r\n\r\nThis mode requires less "
                        "bandwidth but significantly reduces the quality of the transmission.\r\n");
    if (level == 2)
        return QCoreApplication::translate(
            "Messages", "You are switching to a higher audio quality level!\r\n\r\nThis mode requires a more "
                        "bandwidth and slow connection users may experience some delay.\r\n");
    return {};
}

TSettingsEditor::TSettingsEditor(protocol::TDM& tdm, TSettingsDelegate& delegate) : m_tdm(tdm), m_delegate(delegate) {}

void TSettingsEditor::open(SettingsPage page, bool locked) {
    m_page = page;
    m_locked = locked;
}

bool TSettingsEditor::pageEnabled(SettingsPage page) const {
    // The Connection page is always available, every other page only inside a room.
    if (page == SettingsPage::Connection)
        return true;
    if (!m_tdm.roomEntered())
        return false;
    switch (page) {
    case SettingsPage::Voice:
        return m_tdm.moderator();
    case SettingsPage::Recorder:
        return m_tdm.ownUser().accountRole() >= 1000;
    default:
        return true;
    }
}

bool TSettingsEditor::mayChangeTo(SettingsPage page) const {
    // The current page stays allowed even in a locked dialog, so changePage to it still returns
    // true.
    return page == m_page || (!m_locked && pageEnabled(page));
}

bool TSettingsEditor::changePage(SettingsPage page) {
    if (!mayChangeTo(page))
        return false;
    m_page = page;
    return true;
}

TSettingsForm TSettingsEditor::load(int playbackDevices, int captureDevices) {
    // The room's codec index and talker limit are read again on every load.
    m_shown = formFromSettings(m_tdm.settings(), m_tdm.room().codecIndex(), m_tdm.room().talkerLimit(), playbackDevices,
                               captureDevices);
    return m_shown;
}

void TSettingsEditor::reconnectAudio() {
    // Only a Yes answer restores the voice channel, and a throwing restore is swallowed.
    if (m_tdm.prompt().messageBox(QString::fromLatin1(kReconnectAudioQuestion), protocol::BoxKind::Confirmation,
                                  protocol::Yes | protocol::No) == protocol::Yes)
        step([this] { m_delegate.restoreVoiceChannel(); });
}

void TSettingsEditor::accept(const TSettingsForm& form) {
    protocol::Settings& s = m_tdm.settings();
    // The reminder rule uses the account role, while the room values below use moderator rights
    // through pageEnabled.
    const bool accountModerator = m_tdm.ownUser().accountRole() >= 1000;
    // Room values go only where a moderator could change them, and only when changed.
    const bool roomAudio = pageEnabled(SettingsPage::Voice);
    // The talker limit goes out only when its box moved since load; the position plus one is the
    // limit again.
    if (roomAudio && form.talkers != m_shown.talkers)
        step([&] { m_delegate.sendTalkerLimit(audio::clampTalkerLimit(form.talkers + 1)); });
    // The devices first: the voice channel restored below opens them, with the connection values it had.
    protocol::Settings devices = s;
    // The full mapping runs on a copy and only three fields are taken from it, so all other
    // settings stay untouched until the full write below.
    formToSettings(form, accountModerator, devices);
    s.PushToTalkKey = devices.PushToTalkKey;
    s.AudioOutDeviceID = devices.AudioOutDeviceID;
    s.AudioInDeviceID = devices.AudioInDeviceID;
    // A quality box with nothing selected (-1) sends no codec.
    if (roomAudio && form.qualityLevel >= 0 && form.qualityLevel != m_shown.qualityLevel)
        step([&] { m_delegate.sendCodecIndex(audio::QualityLevelToCodecIndex(form.qualityLevel)); });
    // Restoring needs a room and a device position that differs from what was shown; after
    // rememberDevices the audio test's choice counts as shown.
    if (m_tdm.roomEntered() &&
        (form.playbackDevice != m_shown.playbackDevice || form.captureDevice != m_shown.captureDevice)) {
        step([&] {
            m_tdm.prompt().messageBox(QString::fromLatin1(kDevicesChangedNotice), protocol::BoxKind::Information,
                                      protocol::OK);
            m_delegate.restoreVoiceChannel();
        });
    }
    // Now every setting the controls own is written, including the connection values held back
    // above.
    formToSettings(form, accountModerator, s);
    // The recorder's password and folder are never kept past a confirmed dialog.
    s.RecorderPassword.clear();
    s.RecSessionsFolder.clear();
    step([&] { m_delegate.applySmoothing(form.smoothHandwriting); });
    step([&] { m_delegate.applySilenceSettings(); });
    // The save runs even when earlier steps threw.
    step([&] { protocol::saveSettings(m_tdm.store(), s); });
    // A second OK without a new load compares against this form, so unchanged room values are not
    // sent again.
    m_shown = form;
}

QStringList TSettingsEditor::favouritePolls() const {
    return polls::favouriteQuestions(m_tdm.store());
}

void TSettingsEditor::deleteFavouritePoll(const QString& question) {
    polls::deleteFavourite(m_tdm.store(), question);
}

} // namespace session
