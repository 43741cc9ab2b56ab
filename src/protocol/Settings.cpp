/*
 * Loads, corrects and saves the program's settings through a SettingsStore, driven by tables that
 * tie each stored name to a Settings member by member pointer. Integer entries carry a rule
 * turning a missing or unreadable value into a default or a limited one, text entries an optional
 * fallback for blank text, and integer, flag and text entries a saved flag that decides whether
 * saveSettings writes them back. loadSettings reads every table entry plus values with their own
 * handling, loadConnectionSettings only the proxy and server names, and writeSettingNow stores one
 * value at once. Password names go through the store's secret calls instead of the settings key.
 */
#include "protocol/Settings.h"

#include "keytools/CommonUtils.h"
#include "protocol/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace protocol {
namespace {

using MaybeInt = std::optional<int>;
using IntFix = int (*)(MaybeInt);

int orDefault(MaybeInt v, int def) {
    return v.value_or(def);
}
// Each rule maps a missing value to its default; inRange also replaces values outside lo..hi, so
// inRange(7, 0, 5, 0) gives 0 and inRange(3, 0, 5, 0) gives 3.
int inRange(MaybeInt v, int lo, int hi, int def) {
    return v && *v >= lo && *v <= hi ? *v : def;
}
int atLeast(MaybeInt v, int min, int def) {
    return v && *v >= min ? *v : def;
}

// Some rules do more than range checks: ImageObjectCompression keeps only 1 or 2 and gives -1
// otherwise, MaxChatSize clamps 200000 to 102400 and -5 to 0, VideoFrameRate turns 0 into 10 and
// 30 into 24, and SocksVersion keeps the low byte, so 261 becomes 5.
struct IntValue {
    const char* name;
    int Settings::*field;
    IntFix fix;
    bool saved; ///< written back at shutdown
};

// Integer values: the rule turns what is stored (nullopt when missing or unreadable) into the value used.
const IntValue kIntValues[] = {
    {"ColorTheme", &Settings::ColorTheme, [](MaybeInt v) { return inRange(v, 0, 5, 0); }, true},
    {"PushToTalkKey", &Settings::PushToTalkKey, [](MaybeInt v) { return inRange(v, 0, 30, 17); }, true},
    {"ImageObjectCompression", &Settings::ImageObjectCompression, [](MaybeInt v) { return v == 1 || v == 2 ? *v : -1; },
     true},
    {"MaxChatSize", &Settings::MaxChatSize, [](MaybeInt v) { return v ? std::clamp(*v, 0, 102400) : 20480; }, true},
    {"AudioOutDeviceID", &Settings::AudioOutDeviceID, [](MaybeInt v) { return atLeast(v, 0, 0); }, true},
    {"AudioInDeviceID", &Settings::AudioInDeviceID, [](MaybeInt v) { return atLeast(v, 0, 0); }, true},
    {"DefaultVideoCaptureDriver", &Settings::DefaultVideoCaptureDriver, [](MaybeInt v) { return inRange(v, 0, 9, 0); },
     true},
    {"VideoFrameRate", &Settings::VideoFrameRate, [](MaybeInt v) { return std::min(atLeast(v, 1, 10), 24); }, true},
    {"VideoFrame_Width", &Settings::VideoFrame_Width, [](MaybeInt v) { return atLeast(v, 160, 160); }, true},
    {"VideoFrame_Height", &Settings::VideoFrame_Height, [](MaybeInt v) { return atLeast(v, 120, 120); }, true},
    {"VideoKeyFrameRate", &Settings::VideoKeyFrameRate, [](MaybeInt v) { return inRange(v, 1, 30, 2); }, true},
    {"VideoBPS", &Settings::VideoBPS, [](MaybeInt v) { return inRange(v, 0, 65536, 7168); }, true},
    {"SocksVersion", &Settings::SocksVersion, [](MaybeInt v) { return orDefault(v, 0) & 0xFF; }, true},
    {"ProxyPort", &Settings::ProxyPort, [](MaybeInt v) { return orDefault(v, 1080); }, true},
    {"TextBoxFontSize", &Settings::TextBoxFontSize, [](MaybeInt v) { return atLeast(v, 1, 12); }, true},
    {"AppShare_QualityLevel", &Settings::AppShare_QualityLevel, [](MaybeInt v) { return inRange(v, 0, 3, 1); }, true},
    {"DefPenWidth", &Settings::DefPenWidth, [](MaybeInt v) { return atLeast(v, 1, 2); }, true},
    {"DefBrushWidth", &Settings::DefBrushWidth, [](MaybeInt v) { return atLeast(v, 1, 15); }, true},
    {"Room_LeftSplitter", &Settings::Room_LeftSplitter, [](MaybeInt v) { return atLeast(v, 1, 290); }, true},
    {"Room_MidSplitter", &Settings::Room_MidSplitter, [](MaybeInt v) { return atLeast(v, 1, 325); }, true},
    {"SilenceSuppressionLevel", &Settings::SilenceSuppressionLevel, [](MaybeInt v) { return atLeast(v, 0, 96); }, true},
    {"StoredMicVolume", &Settings::StoredMicVolume, [](MaybeInt v) { return orDefault(v, -1); }, true},
    {"StoredWavVolume", &Settings::StoredWavVolume, [](MaybeInt v) { return orDefault(v, -1); }, true},
    {"WBScaleState", &Settings::WBScaleState, [](MaybeInt v) { return inRange(v, 0, 2, 0); }, false},
    {"ChatFontSize", &Settings::ChatFontSize, [](MaybeInt v) { return atLeast(v, 7, 8); }, false},
    {"ServerPort", &Settings::ServerPort, [](MaybeInt v) { return orDefault(v, 0); }, false},
    {"UserID", &Settings::UserID, [](MaybeInt v) { return orDefault(v, 0); }, false},
};

// Flags have no default of their own: the value is whatever the store gives for a Flag read.
struct FlagValue {
    const char* name;
    bool Settings::*field;
    bool saved;
};

// ShowChatTiming and RememberMe are loaded but not written by saveSettings; RememberMe is instead
// stored at once through writeSettingNow when the login form changes it.
const FlagValue kFlagValues[] = {
    {"UseProxy", &Settings::UseProxy, true},
    {"ProxyAuthentication", &Settings::ProxyAuthentication, true},
    {"BlockPopups", &Settings::BlockPopups, true},
    {"BeepOnUserConnect", &Settings::BeepOnUserConnect, true},
    {"BeepOnUserDisconnect", &Settings::BeepOnUserDisconnect, true},
    {"BeepOnNewMessage", &Settings::BeepOnNewMessage, true},
    {"FlashOnActions", &Settings::FlashOnActions, true},
    {"DonPopUpChatMessages", &Settings::DonPopUpChatMessages, true},
    {"BeepOnUserMotions", &Settings::BeepOnUserMotions, true},
    {"HideSystemMessagesInChat", &Settings::HideSystemMessagesInChat, true},
    {"NoPopUpsOnPostIt", &Settings::NoPopUpsOnPostIt, true},
    {"SmoothingDisabled", &Settings::SmoothingDisabled, true},
    {"TurnOffAero", &Settings::TurnOffAero, true},
    {"ShowMe", &Settings::ShowMe, true},
    {"DoNotSuppressSilence", &Settings::DoNotSuppressSilence, true},
    {"AutomaticMicAdjustment", &Settings::AutomaticMicAdjustment, true},
    {"ShowRecReminder", &Settings::ShowRecReminder, true},
    {"ShowChatTiming", &Settings::ShowChatTiming, false},
    {"RememberMe", &Settings::RememberMe, false},
};

// whenEmpty applies to text that is blank after trimming, so a stored TextBoxFont of three spaces
// becomes Arial, while non-blank text keeps its spaces.
struct TextValue {
    const char* name;
    QString Settings::*field;
    const char* whenEmpty; ///< nullptr: empty stays empty
    bool saved;
};

// The server, user and address entries are loaded, but saveSettings does not write them.
const TextValue kTextValues[] = {
    {"DefaultVideoCamera", &Settings::DefaultVideoCamera, "Default", true},
    {"ProxyHost", &Settings::ProxyHost, nullptr, true},
    {"ProxyUserName", &Settings::ProxyUserName, nullptr, true},
    {"TextBoxFont", &Settings::TextBoxFont, "Arial", true},
    {"ServerIP", &Settings::ServerIP, nullptr, false},
    {"UserName", &Settings::UserName, nullptr, false},
    {"HelpURL", &Settings::HelpURL, nullptr, false},
    {"MakerWebAddress", &Settings::MakerWebAddress, "https://www.aulora-live.example", false},
    {"SupportEMail", &Settings::SupportEMail, "support@aulora-live.example", false},
    {"DownloadURL", &Settings::DownloadURL, "https://www.aulora-live.example/download", false},
    {"ModeratorTipsURL", &Settings::ModeratorTipsURL, nullptr, false},
};

// Colours have no saved flag: saveSettings writes all three, as text from colorToText.
struct ColorValue {
    const char* name;
    std::uint32_t Settings::*field;
    std::uint32_t def;
};

const ColorValue kColorValues[] = {
    {"TextBoxFontColor", &Settings::TextBoxFontColor, 0x000000},
    {"DefPenColor", &Settings::DefPenColor, 0x000000},
    {"DefBrushColor", &Settings::DefBrushColor, 0x00FFFF},
};

// Must name the same three secrets as secretField, which sends any name it does not test to
// RecorderPassword.
const char* const kSecretValues[] = {"Password", "ProxyPassword", "RecorderPassword"};

QString* secretField(Settings& s, const QString& name) {
    if (name == u"Password")
        return &s.Password;
    if (name == u"ProxyPassword")
        return &s.ProxyPassword;
    return &s.RecorderPassword;
}

// Missing and unreadable alike give nullopt, so a value of the wrong type gets its default.
MaybeInt readInt(SettingsStore& store, const char* name) {
    return store.readNumber(kSettingsKey, name);
}

// A blank or missing folder is replaced by Sessions inside the program folder, which is created
// and written back, so the next start finds it.
void loadSessionsFolder(SettingsStore& store, Settings& s, const QString& programFolder) {
    s.RecSessionsFolder = store.readSetting(kSettingsKey, "RecSessionsFolder", SettingKind::Text).toString();
    if (s.RecSessionsFolder.isEmpty() || !QFileInfo(s.RecSessionsFolder).isDir()) {
        s.RecSessionsFolder = QDir(programFolder).filePath("Sessions");
        QDir().mkpath(s.RecSessionsFolder);
        store.writeSetting(kSettingsKey, "RecSessionsFolder", s.RecSessionsFolder);
    }
}

// The integer, flag and text values whose names pass the filter, each with its rule.
void loadTableValues(SettingsStore& store, Settings& s, const std::function<bool(const char*)>& wanted) {
    // The filter decides which entries are read; the others keep the values Settings starts with.
    for (const auto& v : kIntValues)
        if (wanted(v.name))
            s.*v.field = v.fix(readInt(store, v.name));
    for (const auto& v : kFlagValues)
        if (wanted(v.name))
            s.*v.field = store.readSetting(kSettingsKey, v.name, SettingKind::Flag).toBool();
    for (const auto& v : kTextValues) {
        if (!wanted(v.name))
            continue;
        s.*v.field = store.readSetting(kSettingsKey, v.name, SettingKind::Text).toString();
        if (v.whenEmpty && (s.*v.field).trimmed().isEmpty())
            s.*v.field = QString::fromUtf8(v.whenEmpty);
    }
}

} // namespace

Settings loadSettings(SettingsStore& store, const QString& programFolder) {
    Settings s;
    loadTableValues(store, s, [](const char*) { return true; });
    // A missing or unreadable value counts as 1, so tips are on unless 0 is stored.
    s.ShowModeratorTips = readInt(store, "ShowModeratorTips").value_or(1) != 0;
    s.RecorderUserName = store.readSetting(kSettingsKey, "RecorderUserName", SettingKind::Text).toString();
    if (s.RecorderUserName.trimmed().isEmpty())
        s.RecorderUserName = QStringLiteral("Session Recorder (Robot)");
    for (const auto& v : kColorValues) {
        // The default goes into the field first, and textToColor gets the field itself to update
        // from the stored text.
        s.*v.field = v.def;
        keytools::textToColor(store.readSetting(kSettingsKey, v.name, SettingKind::Text).toString(), s.*v.field);
    }
    for (const char* name : kSecretValues)
        *secretField(s, name) = store.readSecret(name);

    const int compressor = store.readSetting(kSettingsKey, "DefaultVideoCompressor", SettingKind::Integer).toInt();
    // A stored value below 1 gives kFourccH264.
    s.DefaultVideoCompressor = compressor < 1 ? kFourccH264 : static_cast<std::uint32_t>(compressor);

    const int speed = store.readSetting(kSettingsKey, "ConnectionSpeedBytesPerSec", SettingKind::Integer).toInt();
    // A value of 0 or less gives kDefaultConnectionSpeed and sets connectionSpeedDefaulted, which
    // the room entry uses for its one-time chat notice.
    s.connectionSpeedDefaulted = speed <= 0;
    s.ConnectionSpeedBytesPerSec = speed <= 0 ? kDefaultConnectionSpeed : speed;

    loadSessionsFolder(store, s, programFolder);
    // Negative levels become 0.
    s.DebugLevel = std::max(0, store.readSetting(kSettingsKey, "DebugLevel", SettingKind::Integer, false).toInt());
    store.sync(); // values corrected while loading are written back
    return s;
}

// Only the proxy and server names are loaded; every other member keeps its Settings default.
Settings loadConnectionSettings(SettingsStore& store) {
    static const QStringList kConnectionValues = {
        QStringLiteral("UseProxy"),  QStringLiteral("SocksVersion"),        QStringLiteral("ProxyHost"),
        QStringLiteral("ProxyPort"), QStringLiteral("ProxyAuthentication"), QStringLiteral("ProxyUserName"),
        QStringLiteral("ServerIP"),  QStringLiteral("ServerPort")};
    Settings s;
    loadTableValues(store, s, [](const char* name) { return kConnectionValues.contains(QLatin1String(name)); });
    // The keyring is asked only when there is a proxy whose password could matter.
    if (!s.ProxyHost.isEmpty())
        s.ProxyPassword = store.readSecret(QStringLiteral("ProxyPassword"));
    return s;
}

// Writes the entries marked saved, all colours and a few single values; the sign-in password is
// not written here, and PencilWidthDisabled is always stored as false.
void saveSettings(SettingsStore& store, const Settings& s) {
    for (const auto& v : kIntValues)
        if (v.saved)
            store.writeSetting(kSettingsKey, v.name, s.*v.field);
    for (const auto& v : kFlagValues)
        if (v.saved)
            store.writeSetting(kSettingsKey, v.name, s.*v.field);
    for (const auto& v : kTextValues)
        if (v.saved)
            store.writeSetting(kSettingsKey, v.name, s.*v.field);
    for (const auto& v : kColorValues)
        store.writeSetting(kSettingsKey, v.name, keytools::colorToText(s.*v.field));
    store.writeSetting(kSettingsKey, "ShowModeratorTips", s.ShowModeratorTips);
    store.writeSetting(kSettingsKey, "RecSessionsFolder", s.RecSessionsFolder);
    store.writeSetting(kSettingsKey, "RecorderUserName", s.RecorderUserName);
    store.writeSetting(kSettingsKey, "DefaultVideoCompressor", static_cast<qint64>(s.DefaultVideoCompressor));
    store.writeSecret("ProxyPassword", s.ProxyPassword);
    store.writeSecret("RecorderPassword", s.RecorderPassword);
    store.writeSetting(kSettingsKey, "InputAudioBuffer", s.InputAudioBuffer);
    store.writeSetting(kSettingsKey, "PencilWidthDisabled", false);
    store.sync();
}

// The three password names go to the secret store and every other name goes under kSettingsKey;
// each call ends with sync.
void writeSettingNow(SettingsStore& store, const QString& name, const QVariant& value) {
    if (name == u"Password" || name == u"ProxyPassword" || name == u"RecorderPassword")
        store.writeSecret(name, value.toString());
    else
        store.writeSetting(kSettingsKey, name, value);
    store.sync();
}

} // namespace protocol
