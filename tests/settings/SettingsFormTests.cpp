// What the settings dialog's controls show for the stored values, and what they store back: the proxy type, the
// inverted flags, the sensitivity scale, the lists whose stored value may be one the box does not offer.

#include "protocol/Settings.h"
#include "session/SettingsEditor.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

// Shows stored settings as the dialog would, with codec index 2, one talker and both device counts
// at 2, so each test varies only what it passes.
TSettingsForm shown(const protocol::Settings& s, std::int32_t codecIndex = 2, std::int32_t talkers = 1) {
    return formFromSettings(s, codecIndex, talkers, 2, 2);
}

} // namespace

// Type 0 is a direct connection; types 1 to 4 turn the proxy on and store the type itself as
// SocksVersion. For example, type 3 gives UseProxy true and SocksVersion 3, and reading the
// settings back shows type 3 again.
TEST(SettingsForm, TheProxyTypeIsUseProxyAndSocksVersion) {
    struct Case {
        int type;
        bool useProxy;
        int socksVersion;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{2, true, 2}, Case{3, true, 3}, Case{4, true, 4}}) {
        protocol::Settings s;
        TSettingsForm f = shown(s);
        f.proxyType = c.type;
        formToSettings(f, false, s);
        EXPECT_EQ(s.UseProxy, c.useProxy) << c.type;
        EXPECT_EQ(s.SocksVersion, c.socksVersion) << c.type;
        EXPECT_EQ(shown(s).proxyType, c.type) << "shown again as chosen";
    }
    // A proxy kind stored while the proxy is off shows as a direct connection.
    protocol::Settings off;
    // UseProxy keeps its default here, so the form must read SocksVersion only when the proxy is
    // on.
    off.SocksVersion = 3;
    EXPECT_EQ(shown(off).proxyType, 0);
}

// proxyFieldsEnabled derives editability from the form: the server needs a proxy type other than
// 0, and the credentials need that type plus the authentication box.
TEST(SettingsForm, ProxyFieldsFollowTheTypeAndAuthentication) {
    TSettingsForm f;
    f.proxyAuthentication = true;
    EXPECT_FALSE(proxyFieldsEnabled(f).server);
    EXPECT_FALSE(proxyFieldsEnabled(f).credentials) << "no proxy, no credentials, whatever the box says";
    // Any type from 1 to 4 turns the proxy on; with authentication still ticked, the credentials
    // become editable.
    f.proxyType = 3;
    EXPECT_TRUE(proxyFieldsEnabled(f).credentials);
    f.proxyAuthentication = false;
    EXPECT_TRUE(proxyFieldsEnabled(f).server);
    EXPECT_FALSE(proxyFieldsEnabled(f).credentials);
}

TEST(SettingsForm, InvertedFlagsAndTheSensitivityScale) {
    protocol::Settings s;
    s.DoNotSuppressSilence = true;
    s.NoPopUpsOnPostIt = true;
    s.SmoothingDisabled = true;
    s.SilenceSuppressionLevel = 100;
    // Each stored negative shows as its positive: DoNotSuppressSilence gives the sensitivity
    // control off, NoPopUpsOnPostIt gives notes that don't roll out, and SmoothingDisabled gives
    // no smoothing.
    TSettingsForm f = shown(s);
    EXPECT_FALSE(f.sensitivityControl);
    EXPECT_FALSE(f.rollOutNotes);
    // rollOutChat is the inverse of DonPopUpChatMessages, as the write-back below shows.
    EXPECT_TRUE(f.rollOutChat);
    EXPECT_FALSE(f.smoothHandwriting);
    EXPECT_EQ(f.sensitivity, 3) << "100 / 32, rounded";

    f.sensitivityControl = true;
    f.rollOutChat = false;
    f.smoothHandwriting = true;
    formToSettings(f, false, s);
    EXPECT_FALSE(s.DoNotSuppressSilence);
    EXPECT_TRUE(s.DonPopUpChatMessages);
    EXPECT_FALSE(s.SmoothingDisabled);
    // Writing back stores position times step: 3 × 32 = 96, so the original 100 is not kept.
    EXPECT_EQ(s.SilenceSuppressionLevel, 96) << "the slider's step";
    s.SilenceSuppressionLevel = 100000;
    // The position is clamped at kSensitivityMax instead of growing with the threshold.
    EXPECT_EQ(shown(s).sensitivity, kSensitivityMax) << "a huge threshold puts the slider at its end";
}

TEST(SettingsForm, BoxesMapTheirStoredValues) {
    struct Case {
        int pushToTalk, pushPosition;
        int compression, compressionPosition;
        int width, sizePosition, storedWidth, storedHeight;
    };
    // Each row holds the stored key and its box position, the compression and its position, and
    // the width with its size position and the width and height written back. Compression -1 shows
    // at position 0 and is stored back as -1. Width 640 is not offered, so it shows as position 0
    // and comes back as 160×120.
    const Case cases[] = {
        {0, 0, -1, 0, 160, 0, 160, 120},
        {17, 1, 1, 1, 176, 1, 176, 144},
        {16, 2, 2, 2, 320, 2, 320, 240},
        {27, 3, -1, 0, 640, 0, 160, 120},
    };
    for (const Case& c : cases) {
        protocol::Settings s;
        s.PushToTalkKey = c.pushToTalk;
        s.ImageObjectCompression = c.compression;
        s.VideoFrame_Width = c.width;
        const TSettingsForm f = shown(s);
        EXPECT_EQ(f.pushToTalk, c.pushPosition);
        EXPECT_EQ(f.imageCompression, c.compressionPosition);
        EXPECT_EQ(f.frameSize, c.sizePosition) << c.width;
        protocol::Settings back;
        formToSettings(f, false, back);
        EXPECT_EQ(back.PushToTalkKey, c.pushToTalk);
        EXPECT_EQ(back.ImageObjectCompression, c.compression);
        // Height is never set on s; the form derives it from the size position, for example 1
        // gives 176×144.
        EXPECT_EQ(back.VideoFrame_Width, c.storedWidth);
        EXPECT_EQ(back.VideoFrame_Height, c.storedHeight);
    }
    // A key the box does not offer selects nothing and stays stored as it was.
    protocol::Settings odd;
    odd.PushToTalkKey = 5;
    const TSettingsForm f = shown(odd);
    EXPECT_EQ(f.pushToTalk, -1);
    formToSettings(f, false, odd);
    EXPECT_EQ(odd.PushToTalkKey, 5);
}

TEST(SettingsForm, RoomAudioDevicesAndTheReminder) {
    // Pairs of codec index and shown quality level: 1 and 8 are level 0, 2 is level 1, 6 and 7 are
    // level 2, and 3 and 0 match no level and select nothing.
    const std::pair<std::int32_t, int> levels[] = {{1, 0}, {8, 0}, {2, 1}, {6, 2}, {7, 2}, {3, -1}, {0, -1}};
    for (auto [codecIndex, level] : levels)
        EXPECT_EQ(shown({}, codecIndex).qualityLevel, level) << codecIndex;
    // A room limit of 4 talkers shows at box position 3.
    EXPECT_EQ(shown({}, 2, 4).talkers, 3);

    protocol::Settings s;
    s.AudioOutDeviceID = 1;
    s.AudioInDeviceID = 7;
    EXPECT_EQ(shown(s).playbackDevice, 1);
    EXPECT_EQ(shown(s).captureDevice, 0) << "a device that is gone selects the first";
    EXPECT_EQ(formFromSettings(s, 2, 1, 0, 0).playbackDevice, -1) << "no devices, nothing selected";

    TSettingsForm f = shown(s);
    f.recordingReminder = true;
    formToSettings(f, false, s);
    // The second argument of formToSettings decides whether the reminder is stored; with false it
    // stays off although ticked.
    EXPECT_FALSE(s.ShowRecReminder) << "only for an account role of 1000 or more";
    formToSettings(f, true, s);
    EXPECT_TRUE(s.ShowRecReminder);
}
