// Pacing, routing, the recording's clock and the player window's arithmetic.

#include "recording/PlaybackRules.h"
#include "recording/PlayerDisplay.h"
#include "recording/RecordingKit.h"

#include "wire/MessageCodes.h"

#include <gtest/gtest.h>

using namespace recording;
using recording_testing::at;

TEST(Pacing, WaitsTheRecordedGapLessTenMillisecondsUpToTenSeconds) {
    const std::uint16_t chat = wire::code(wire::Msg::msgText);
    struct Case {
        double previous, next;
        std::uint16_t command;
        int sleepMs;
    };
    const Case cases[] = {
        {0, 5, chat, 4990},                                      // 5 s apart plays 4.99 s apart
        {0, 15, chat, 0},                                        // gaps above 10 s are not waited for
        {0, 10, chat, 9990},                                     // 10 s is still waited for
        {5, 3, chat, 0},                                         // an earlier time stamp plays at once
        {0, 0.010, chat, 0},                                     // 10 ms or less: no wait
        {0, 0.011, chat, 1},                                     //
        {0, 5, wire::code(wire::Msg::msgBoardList), 0},          // board content never waits
        {0, 0.5, wire::code(wire::Msg::PaintObjectUpdate), 490}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(pacingSleepMs(at(c.previous), at(c.next), c.command), c.sleepMs) << c.previous << " -> " << c.next;
}

TEST(Pacing, TheClockReadsFromTheFirstRecord) {
    EXPECT_EQ(clockText(at(0), at(0)), QStringLiteral("0:00:00"));
    EXPECT_EQ(clockText(at(0), at(3909)), QStringLiteral("1:05:09"));
    EXPECT_EQ(clockText(at(100), at(50)), QStringLiteral("0:00:00"));
}

TEST(Pacing, RecordsGoToTheVoicePlayerTheDispatcherOrNowhere) {
    struct Case {
        std::uint16_t command;
        TRoute normal, seeking;
    };
    const Case cases[] = {
        {27, TRoute::Voice, TRoute::Drop},
        {wire::code(wire::Msg::BoardPointer), TRoute::Data, TRoute::Drop},
        {wire::code(wire::Msg::msgPush30), TRoute::Drop, TRoute::Drop},
        {wire::code(wire::Msg::msgVideoNotice107), TRoute::Drop, TRoute::Drop},
        {wire::code(wire::Msg::msgText), TRoute::Data, TRoute::Data},
        {wire::code(wire::Msg::msgBoardList), TRoute::Data, TRoute::Data},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeRecord(c.command, false), c.normal) << c.command;
        EXPECT_EQ(routeRecord(c.command, true), c.seeking) << c.command;
    }
}

TEST(PlayerDisplay, CaptionAndDownloadBar) {
    EXPECT_EQ(playerCaption(0, 0), QStringLiteral("Aulora Live Player - Downloaded"));
    EXPECT_EQ(playerCaption(4096, 4096), QStringLiteral("Aulora Live Player - Downloaded"));
    EXPECT_EQ(playerCaption(10 * 1024 + 5, 2047), QStringLiteral("Aulora Live Player - Downloading 1 KB of 10 KB"));
    EXPECT_EQ(downloadPercent(200, 50), 25);
    EXPECT_EQ(downloadPercent(0, 0), 100);
    EXPECT_EQ(downloadPercent(200, 0), 0);
    EXPECT_EQ(downloadPercent(0, 50), std::nullopt); // the total is not known yet: the bar stays
}

TEST(PlayerDisplay, ProgressSliderAndSeekArithmetic) {
    EXPECT_EQ(progressText(45, 100), QStringLiteral("45.00%"));
    EXPECT_EQ(progressText(1, 3), QStringLiteral("33.33%"));
    EXPECT_EQ(progressText(120, 100), QStringLiteral("100.00%"));
    EXPECT_EQ(progressText(0, 0), QStringLiteral("0.00%"));
    // A 360-pixel bar and a 9-pixel slider: left = round(i / (count / width)), kept within 2 .. 350.
    EXPECT_EQ(sliderLeft(500, 1000, 360, 9), 180);
    EXPECT_EQ(sliderLeft(0, 1000, 360, 9), 2);
    EXPECT_EQ(sliderLeft(1000, 1000, 360, 9), 350);
    EXPECT_EQ(sliderLeft(7, 0, 360, 9), 2);
    // A release at x asks for round(count / width * x).
    EXPECT_EQ(seekTarget(180, 1000, 360), 500u);
    EXPECT_EQ(seekTarget(1, 1000, 360), 3u);
    EXPECT_EQ(seekTarget(400, 1000, 360), 1000u);
    EXPECT_EQ(seekTarget(-5, 1000, 360), 0u);
    EXPECT_EQ(seekTarget(100, 0, 360), 0u);
    EXPECT_EQ(dragHint(90, 360), QStringLiteral("25.00%"));
}
