/*
 * Checks SettingsStore's typed reads and writes, together with loadSettings and saveSettings,
 * which move values between the store and a Settings struct. Each fixture test gets its own
 * temporary directory for the user, machine and secrets files. loadSettings fills in defaults,
 * replaces values that are out of range or of the wrong type, and writes some results back.
 * rawValue reads the files directly, to show what saveSettings really stored. Passwords go through
 * the secret store, scrambled in an owner-only file, never into the settings file.
 */
#include "protocol/Settings.h"
#include "protocol/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace protocol;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    SettingsStore::Locations locations() const {
        // With the last field false, secrets go to the secrets file, as
        // PasswordsNeverRestInTheClear shows.
        return {m_dir.filePath("user.ini"), m_dir.filePath("machine.ini"), m_dir.filePath("private/secrets.ini"),
                false};
    }
    // Reads the file without the store. The group is kSettingsKey with backslashes turned into the
    // forward slashes QSettings uses between group levels.
    QString rawValue(const QString& file, const QString& name) const {
        QSettings s(file, QSettings::IniFormat);
        s.beginGroup(QString(kSettingsKey).replace('\\', '/'));
        return s.value(name).toString();
    }

    // gtest makes a new fixture for each test, so every test starts with no files.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsTest, GenericReadRules) {
    SettingsStore store(locations());
    // A missing value reads as -1 for Integer, false for Flag and an empty string for Text.
    EXPECT_EQ(store.readSetting(kSettingsKey, "Nothing", SettingKind::Integer).toInt(), -1);
    EXPECT_FALSE(store.readSetting(kSettingsKey, "Nothing", SettingKind::Flag).toBool());
    EXPECT_EQ(store.readSetting(kSettingsKey, "Nothing", SettingKind::Text).toString(), "");
    EXPECT_FALSE(store.settingExists(kSettingsKey, "Nothing"));

    store.writeSetting(kSettingsKey, "AnInt", 42);
    store.writeSetting(kSettingsKey, "AFlag", true);
    store.writeSetting(kSettingsKey, "AText", "hello");
    store.writeSetting(kSettingsKey, "AFloat", 2.5);
    EXPECT_EQ(store.readSetting(kSettingsKey, "AnInt", SettingKind::Integer).toInt(), 42);
    EXPECT_TRUE(store.readSetting(kSettingsKey, "AFlag", SettingKind::Flag).toBool());
    // 2.5 is exact in binary, so an exact comparison is sound.
    EXPECT_EQ(store.readSetting(kSettingsKey, "AFloat", SettingKind::Float).toDouble(), 2.5);
    // A value of the wrong kind reads as missing.
    EXPECT_EQ(store.readSetting(kSettingsKey, "AText", SettingKind::Integer).toInt(), -1);
    // Text read as a Flag also reads as missing, which gives false.
    EXPECT_FALSE(store.readSetting(kSettingsKey, "AText", SettingKind::Flag).toBool());
}

TEST_F(SettingsTest, FreshInstallDefaults) {
    SettingsStore store(locations());
    const Settings s = loadSettings(store, m_dir.path());
    EXPECT_TRUE(s.ShowModeratorTips);
    EXPECT_EQ(s.MaxChatSize, 20480);
    EXPECT_EQ(s.ConnectionSpeedBytesPerSec, 262144);
    // No speed is stored, so the flag is set. Compare ConnectionSpeedAndColours, where a stored
    // 65536 clears it.
    EXPECT_TRUE(s.connectionSpeedDefaulted);
    EXPECT_EQ(s.PushToTalkKey, 17);
    EXPECT_EQ(s.ImageObjectCompression, -1);
    EXPECT_EQ(s.ProxyPort, 1080);
    EXPECT_EQ(s.DefBrushColor, 0x00FFFFu);
    EXPECT_EQ(s.DefaultVideoCamera, "Default");
    EXPECT_EQ(s.RecorderUserName, "Session Recorder (Robot)");
    EXPECT_EQ(s.Room_LeftSplitter, 290);
    EXPECT_EQ(s.Room_MidSplitter, 325);
    EXPECT_EQ(s.SilenceSuppressionLevel, 96);
    EXPECT_EQ(s.StoredMicVolume, -1);
    EXPECT_EQ(s.ChatFontSize, 8);
    EXPECT_EQ(s.DebugLevel, 0);
    // The recordings folder is made and written back.
    EXPECT_TRUE(QFileInfo(s.RecSessionsFolder).isDir());
    // loadSettings creates the folder and stores its path in the user file.
    EXPECT_EQ(rawValue(locations().userFile, "RecSessionsFolder"), s.RecSessionsFolder);
}

TEST_F(SettingsTest, LimitsAreAppliedAndWrittenBack) {
    SettingsStore store(locations());
    struct Case {
        const char* name;
        int stored;
        // A pointer to member lets one loop check a different int field for each case.
        int Settings::*field;
        int expected;
    };
    // The store keeps earlier writes, so each load also sees the values of earlier cases, but each
    // case overwrites its own name first. Some values are clamped: MaxChatSize 200000 gives 102400
    // and -5 gives 0. Others are replaced: PushToTalkKey 31 gives 17 while 30 is kept,
    // VideoFrameRate 60 gives 24 and 0 gives 10, and SocksVersion 0x103 comes back as 3.
    const Case cases[] = {
        {"MaxChatSize", 200000, &Settings::MaxChatSize, 102400},
        {"MaxChatSize", -5, &Settings::MaxChatSize, 0},
        {"PushToTalkKey", 31, &Settings::PushToTalkKey, 17},
        {"PushToTalkKey", 30, &Settings::PushToTalkKey, 30},
        {"ColorTheme", 6, &Settings::ColorTheme, 0},
        {"ImageObjectCompression", 3, &Settings::ImageObjectCompression, -1},
        {"ImageObjectCompression", 2, &Settings::ImageObjectCompression, 2},
        {"VideoFrameRate", 60, &Settings::VideoFrameRate, 24},
        {"VideoFrameRate", 0, &Settings::VideoFrameRate, 10},
        {"VideoFrame_Width", 100, &Settings::VideoFrame_Width, 160},
        {"VideoKeyFrameRate", 31, &Settings::VideoKeyFrameRate, 2},
        {"VideoBPS", 70000, &Settings::VideoBPS, 7168},
        {"AppShare_QualityLevel", 4, &Settings::AppShare_QualityLevel, 1},
        {"SocksVersion", 0x103, &Settings::SocksVersion, 3},
        {"ChatFontSize", 6, &Settings::ChatFontSize, 8},
        {"AudioOutDeviceID", -3, &Settings::AudioOutDeviceID, 0},
    };
    for (const auto& c : cases) {
        store.writeSetting(kSettingsKey, c.name, c.stored);
        const Settings s = loadSettings(store, m_dir.path());
        EXPECT_EQ(s.*c.field, c.expected) << c.name << " " << c.stored;
    }
    store.writeSetting(kSettingsKey, "MaxChatSize", 200000);
    // saveSettings writes the clamped value, so the file then holds 102400, not the stored 200000.
    saveSettings(store, loadSettings(store, m_dir.path()));
    EXPECT_EQ(rawValue(locations().userFile, "MaxChatSize"), "102400");
}

// A stored value that is no number reads as missing: the value used (and saved back) is the fresh default, never
// what a failed conversion happens to give (MaxChatSize 0, ProxyPort -1, SocksVersion 255 and so the HTTP tunnel).
TEST_F(SettingsTest, ANumberOfTheWrongTypeGetsItsDefault) {
    const std::pair<const char*, int Settings::*> numbers[] = {
        {"ColorTheme", &Settings::ColorTheme},
        {"PushToTalkKey", &Settings::PushToTalkKey},
        {"ImageObjectCompression", &Settings::ImageObjectCompression},
        {"MaxChatSize", &Settings::MaxChatSize},
        {"AudioOutDeviceID", &Settings::AudioOutDeviceID},
        {"AudioInDeviceID", &Settings::AudioInDeviceID},
        {"DefaultVideoCaptureDriver", &Settings::DefaultVideoCaptureDriver},
        {"VideoFrameRate", &Settings::VideoFrameRate},
        {"VideoFrame_Width", &Settings::VideoFrame_Width},
        {"VideoFrame_Height", &Settings::VideoFrame_Height},
        {"VideoKeyFrameRate", &Settings::VideoKeyFrameRate},
        {"VideoBPS", &Settings::VideoBPS},
        {"SocksVersion", &Settings::SocksVersion},
        {"ProxyPort", &Settings::ProxyPort},
        {"TextBoxFontSize", &Settings::TextBoxFontSize},
        {"AppShare_QualityLevel", &Settings::AppShare_QualityLevel},
        {"DefPenWidth", &Settings::DefPenWidth},
        {"DefBrushWidth", &Settings::DefBrushWidth},
        {"Room_LeftSplitter", &Settings::Room_LeftSplitter},
        {"Room_MidSplitter", &Settings::Room_MidSplitter},
        {"SilenceSuppressionLevel", &Settings::SilenceSuppressionLevel},
        {"StoredMicVolume", &Settings::StoredMicVolume},
        {"StoredWavVolume", &Settings::StoredWavVolume},
        {"WBScaleState", &Settings::WBScaleState},
        {"ChatFontSize", &Settings::ChatFontSize},
        {"ConnectionSpeedBytesPerSec", &Settings::ConnectionSpeedBytesPerSec},
        {"ServerPort", &Settings::ServerPort},
        {"UserID", &Settings::UserID},
    };
    // Loaded from a store where nothing has been written, so it holds every default.
    const Settings fresh = [&] {
        SettingsStore empty(locations());
        return loadSettings(empty, m_dir.path());
    }();
    // The bad values are plain text, text that begins with digits (so a partial parse is not
    // accepted), and a list.
    for (const QVariant& bad : {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("12abc")),
                                QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")})}) {
        // Removing the file makes each bad value start clean, so values written back by the
        // previous round's saveSettings cannot hide this round's result.
        QFile::remove(locations().userFile);
        SettingsStore store(locations());
        for (const auto& [name, field] : numbers)
            store.writeSetting(kSettingsKey, name, bad);
        store.writeSetting(kSettingsKey, "DefaultVideoCompressor", bad);
        store.writeSetting(kSettingsKey, "ShowModeratorTips", bad);
        const Settings s = loadSettings(store, m_dir.path());
        for (const auto& [name, field] : numbers)
            EXPECT_EQ(s.*field, fresh.*field) << name << " = " << bad.toString().toStdString();
        EXPECT_EQ(s.DefaultVideoCompressor, fresh.DefaultVideoCompressor);
        EXPECT_TRUE(s.ShowModeratorTips);
        // A bad speed counts as no speed, so the defaulted flag is set.
        EXPECT_TRUE(s.connectionSpeedDefaulted);
        EXPECT_FALSE(s.UseProxy);
        saveSettings(store, s);
        // After saving, the file holds the defaults, not what a failed conversion gives.
        EXPECT_EQ(rawValue(locations().userFile, "MaxChatSize"), "20480");
        EXPECT_EQ(rawValue(locations().userFile, "ProxyPort"), "1080");
        EXPECT_EQ(rawValue(locations().userFile, "SocksVersion"), "0");
    }
}

TEST_F(SettingsTest, ConnectionSpeedAndColours) {
    SettingsStore store(locations());
    store.writeSetting(kSettingsKey, "ConnectionSpeedBytesPerSec", 65536);
    // A named colour and a "$"-prefixed hex value both load and are saved back as the same text.
    // Text that is no colour gives the default 0x00FFFF.
    store.writeSetting(kSettingsKey, "DefPenColor", "clRed");
    store.writeSetting(kSettingsKey, "TextBoxFontColor", "$00123456");
    store.writeSetting(kSettingsKey, "DefBrushColor", "not a colour");
    Settings s = loadSettings(store, m_dir.path());
    EXPECT_EQ(s.ConnectionSpeedBytesPerSec, 65536);
    EXPECT_FALSE(s.connectionSpeedDefaulted);
    EXPECT_EQ(s.DefPenColor, 0x0000FFu);
    EXPECT_EQ(s.TextBoxFontColor, 0x123456u);
    EXPECT_EQ(s.DefBrushColor, 0x00FFFFu);
    saveSettings(store, s);
    EXPECT_EQ(rawValue(locations().userFile, "DefPenColor"), "clRed");
    EXPECT_EQ(rawValue(locations().userFile, "TextBoxFontColor"), "$00123456");
}

TEST_F(SettingsTest, EveryValueSurvivesSaveAndLoad) {
    SettingsStore store(locations());
    // Starts from the loaded defaults, so fields that are not set here must survive as well.
    Settings s = loadSettings(store, m_dir.path());
    s.ShowModeratorTips = false;
    s.ColorTheme = 3;
    s.MaxChatSize = 4096;
    s.TextBoxFont = "DejaVu Sans";
    s.BeepOnUserMotions = true;
    s.ProxyHost = "proxy.local";
    s.ProxyPassword = "pr0xy";
    s.RecorderPassword = "rec";
    s.StoredWavVolume = 70;
    saveSettings(store, s);
    const Settings back = loadSettings(store, m_dir.path());
    EXPECT_FALSE(back.ShowModeratorTips);
    EXPECT_EQ(back.ColorTheme, 3);
    EXPECT_EQ(back.MaxChatSize, 4096);
    EXPECT_EQ(back.TextBoxFont, "DejaVu Sans");
    EXPECT_TRUE(back.BeepOnUserMotions);
    EXPECT_EQ(back.ProxyHost, "proxy.local");
    EXPECT_EQ(back.ProxyPassword, "pr0xy");
    EXPECT_EQ(back.RecorderPassword, "rec");
    EXPECT_EQ(back.StoredWavVolume, 70);
}

TEST_F(SettingsTest, PasswordsNeverRestInTheClear) {
    SettingsStore store(locations());
    // Password goes to the secret store, never into the settings file.
    writeSettingNow(store, "Password", "abcde");
    EXPECT_EQ(store.readSecret("Password"), "abcde");
    EXPECT_EQ(loadSettings(store, m_dir.path()).Password, "abcde");
    // Not in the settings file, and scrambled in the owner-only secrets file.
    EXPECT_FALSE(store.settingExists(kSettingsKey, "Password"));
    QFile f(locations().secretsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("abcde"));
    // The secrets file must not be readable by group or others, nor writable by others. Its folder
    // must not be listable or enterable by others.
    EXPECT_EQ(QFileInfo(f).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(QFileInfo(QFileInfo(f).path()).permissions() & (QFile::ReadOther | QFile::ExeOther), 0);
}

// Round trips hold for empty, one-character, long and non-ASCII text. Non-empty text must change,
// and the length is kept: 5 characters in, 5 out.
TEST(Scramble, RoundTripsAndHidesTheText) {
    const QString texts[] = {"abcde", "", "x", QString(25, 'p'), QString(60, 'q') + "\u00e9\u20ac", "pass word "};
    for (const QString& t : texts) {
        EXPECT_EQ(unscramble(scramble(t)), t) << t.toStdString();
        if (!t.isEmpty()) {
            EXPECT_NE(scramble(t), t);
        }
    }
    EXPECT_EQ(scramble("abcde").size(), 5);
}

TEST_F(SettingsTest, MachineWideDebugLevel) {
    SettingsStore store(locations());
    // Written with the last argument false, the value is still read by loadSettings. settingExists
    // with true does not find it, which shows the two flags place it apart from where that lookup
    // searches.
    store.writeSetting(kSettingsKey, "DebugLevel", 3, false);
    EXPECT_EQ(loadSettings(store, m_dir.path()).DebugLevel, 3);
    EXPECT_FALSE(store.settingExists(kSettingsKey, "DebugLevel", true));
}
