/*
 * Checks the participant list model and its free helpers for time and text lines. Standalone tests
 * cover the GMT suffix, code-page decoding of profile texts and the login line; fixture tests
 * build entries from wire records through addParticipant. The fixture fixes the time format to
 * HH:mm and feeds the model a clock that returns the fixture's now, so a test can move time and
 * refresh. Motion masks drive image indices, hand numbers, the three counters and blinking, and
 * the tests trace how additions, removals, sorting and renumbering keep them consistent.
 */
#include "session/ParticipantModel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace session;

namespace {

// 45000.5 is noon on an OLE date.
constexpr double kNoon = 45000.5;

// Every record logs in at kNoon, so login lines differ only by the room offset and the own bias.
wire::ParticipantRecord record(std::int32_t id, std::string_view name, std::int32_t role = 0, std::int32_t bias = 0,
                               std::uint8_t away = 0) {
    wire::ParticipantRecord r;
    r.setUserId(id);
    r.setDisplayName(name);
    r.setRoleValue(role);
    r.setTimeZoneBias(bias);
    r.setAwayState(away);
    r.setLoginTime(kNoon);
    return r;
}

class ParticipantModelTest : public ::testing::Test {
protected:
    ParticipantModelTest() {
        model.setTimeFormat(QStringLiteral("HH:mm"));
        // The lambda reads now at each call, so a later change to now is seen by the model.
        model.setUtcClock([this] { return now; });
    }

    TUserNode* add(std::int32_t id, std::string_view name, std::int32_t role = 0) {
        return model.addParticipant(record(id, name, role));
    }

    std::vector<QString> names() const {
        std::vector<QString> out;
        for (int i = 0; i < model.participantCount(); ++i)
            out.push_back(model.entryAt(i)->userName());
        return out;
    }

    std::tuple<int, int, int> counters() const {
        return {model.handsCount(), model.positiveCount(), model.negativeCount()};
    }

    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    TParticipantModel model;
};

} // namespace

TEST(ParticipantLines, GmtSuffixSignAndOffset) {
    struct Case {
        int bias;
        QString zeroSign;
        QString expected;
    };
    // Bias is in minutes with the sign reversed: -330 reads GMT+5:30, 60 reads GMT-1:00, and for 0
    // the zeroSign argument stands between GMT and 0:00.
    const Case cases[] = {
        {-330, {}, " (GMT+5:30)"}, {60, {}, " (GMT-1:00)"}, {45, {}, " (GMT-0:45)"},
        {0, {}, " (GMT0:00)"},     {0, " ", " (GMT 0:00)"}, {-720, {}, " (GMT+12:00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gmtSuffix(c.bias, c.zeroSign), c.expected) << c.bias;
}

// The record's texts other than the display name travel in the 8-bit code page, not UTF-8.
TEST(ParticipantLines, ProfileTextsAreDecodedFromTheCodePage) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    // 0x80 becomes the euro sign and 0x93/0x94 curly quotes, which Windows-1252 gives and Latin-1
    // does not; gender takes only 10 bytes, and with one byte per character the expected text is
    // cut to 10 characters too.
    const Case cases[] = {
        {"Z\xFCrich", QStringLiteral("Zürich")},
        {"Caf\xE9 \x80 5", QStringLiteral("Café € 5")},
        {"na\xEFve \x93quoted\x94", QStringLiteral("naïve “quoted”")},
        {"plain", QStringLiteral("plain")},
    };
    for (const Case& c : cases) {
        wire::ParticipantRecord r;
        r.setLocation(c.bytes);
        r.setProfession(c.bytes);
        r.setLanguages(c.bytes);
        r.setGender(c.bytes.substr(0, 10));
        r.setEmail(c.bytes);
        const ProfileTexts p = profileTexts(r);
        EXPECT_EQ(p.location, c.shown);
        EXPECT_EQ(p.profession, c.shown);
        EXPECT_EQ(p.languages, c.shown);
        EXPECT_EQ(p.gender, c.shown.left(10));
        EXPECT_EQ(p.email, c.shown);
    }
}

TEST(ParticipantLines, LoginLineMovesTheTimeIntoTheOwnZone) {
    struct Case {
        double login;
        int roomOffset;
        int ownBias;
        QString expected;
    };
    // The shown time is login time plus the room offset minus the own bias: 12:00 + 5:30 = 17:30,
    // 12:00 + 1:30 = 13:30; 0.95 of a day is 22:48, plus 5:30 wraps to 04:18, and 0.01 is 00:14,
    // minus 1:00 wraps back to 23:14. NaN and infinity leave the time empty but keep the suffix.
    const Case cases[] = {
        {kNoon, 0, -330, "Logged In at: 17:30 (GMT+5:30)"},
        {kNoon, 0, 60, "Logged In at: 11:00 (GMT-1:00)"},
        {kNoon, 90, 0, "Logged In at: 13:30 (GMT0:00)"},
        {45000.95, 0, -330, "Logged In at: 04:18 (GMT+5:30)"}, // past midnight
        {45000.01, 0, 60, "Logged In at: 23:14 (GMT-1:00)"},   // before midnight
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, "Logged In at:  (GMT0:00)"},
        {std::numeric_limits<double>::infinity(), 0, 0, "Logged In at:  (GMT0:00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loginLine(c.login, c.roomOffset, c.ownBias, QStringLiteral("HH:mm")), c.expected) << c.login;
}

TEST_F(ParticipantModelTest, AddBuildsTheEntryFromTheRecordAndTheRoomContext) {
    model.setOwnTimeZoneBias(-330);
    model.setRoomTimeOffset(30);
    QSignalSpy countSpy(&model, &TParticipantModel::countChanged);
    TUserNode* entry = model.addParticipant(record(5, "Ann \xC3\x89lise", 0, 60, 1));

    EXPECT_EQ(entry->uid(), 5);
    EXPECT_EQ(entry->userName(), QString::fromUtf8("Ann \xC3\x89lise"));
    // 12:00 plus the 30-minute room offset plus 5:30 for the own bias of -330 gives 18:00; the
    // participant's own bias of 60 only goes into timeBias.
    EXPECT_EQ(entry->additionalInfo(), "Logged In at: 18:00 (GMT+5:30)");
    EXPECT_EQ(entry->timeBias(), 60);
    EXPECT_EQ(entry->onlineStatus(), TUserOnlineStatus::usAway);
    EXPECT_EQ(entry->userType(), TUserType::utParticipant);
    EXPECT_EQ(model.findParticipantRecord(5), &entry->record());
    EXPECT_EQ(model.findParticipant(6), nullptr);
    EXPECT_EQ(model.participantsHeader(), " Participants [1]");
    ASSERT_EQ(countSpy.count(), 1);
    // countChanged fires once per addition and carries the new count.
    EXPECT_EQ(countSpy.at(0).at(0).toInt(), 1);
}

TEST_F(ParticipantModelTest, ShowMeMarksOnlyTheOwnEntry) {
    struct Case {
        bool showMe;
        std::int32_t id;
        QString expected;
    };
    // "(Me)" needs both showMe and the own id; ownEntry points at the own entry whether or not the
    // mark is shown.
    const Case cases[] = {{true, 1, "Ann (Me)"}, {false, 1, "Ann"}, {true, 2, "Ann"}};
    model.setOwnUserId(1);
    for (const Case& c : cases) {
        model.clearParticipants();
        model.setShowMe(c.showMe);
        TUserNode* entry = add(c.id, "Ann");
        EXPECT_EQ(entry->userName(), c.expected);
        EXPECT_EQ(model.ownEntry(), c.id == 1 ? entry : nullptr);
    }
}

TEST_F(ParticipantModelTest, ModeratorGoesOnTopWithAMicrophoneAndPlaybackLetsEveryoneSpeak) {
    add(1, "Ann");
    // Role 1000 makes a moderator, placed in row 0 with the microphone granted; ordinary
    // participants start forbidden.
    TUserNode* moderator = add(2, "Mo", 1000);
    EXPECT_EQ(model.entryAt(0), moderator);
    EXPECT_EQ(moderator->userType(), TUserType::utModerator);
    EXPECT_EQ(moderator->microphoneStatus(), TMicrophoneStatus::msGranted);
    EXPECT_TRUE(moderator->maySpeak());
    EXPECT_EQ(model.entryAt(1)->microphoneStatus(), TMicrophoneStatus::msForbidden);
    EXPECT_FALSE(model.entryAt(1)->maySpeak());

    // In playback any role is granted the microphone, and role 999 is still appended after the
    // others instead of going to the top.
    model.setPlayback(true);
    TUserNode* replayed = add(3, "Bob", 999);
    EXPECT_EQ(model.entryAt(2), replayed);
    EXPECT_EQ(replayed->microphoneStatus(), TMicrophoneStatus::msGranted);
    EXPECT_TRUE(replayed->maySpeak());
}

TEST_F(ParticipantModelTest, LocalTimeLineFollowsTheParticipantsBias) {
    struct Case {
        std::int32_t bias;
        QString expected;
    };
    // -721 and 800 lie outside the range the model accepts and are shown as UTC, with the space
    // zero sign giving "GMT 0:00".
    const Case cases[] = {
        {-330, "User Time is: 17:30 (GMT+5:30)"}, {60, "User Time is: 11:00 (GMT-1:00)"},
        {0, "User Time is: 12:00 (GMT 0:00)"},    {800, "User Time is: 12:00 (GMT 0:00)"}, // out of range: taken as UTC
        {-721, "User Time is: 12:00 (GMT 0:00)"},
    };
    for (const Case& c : cases) {
        TUserNode* entry = model.addParticipant(record(1, "Ann", 0, c.bias));
        // The local-time line is built only when the entry is expanded.
        EXPECT_TRUE(entry->infoText().isEmpty());
        entry->setExpanded(true);
        EXPECT_EQ(entry->infoText(), c.expected) << c.bias;
        model.clearParticipants();
    }
}

TEST_F(ParticipantModelTest, PeriodicRefreshUpdatesOnlyExpandedEntries) {
    TUserNode* open = add(1, "Ann");
    TUserNode* closed = add(2, "Bob");
    open->setExpanded(true);
    // Moving the fixture clock is seen by the model through the lambda; only expanded entries get
    // the new 12:05.
    now = now.addSecs(5 * 60);
    model.refreshLocalTimes();
    EXPECT_EQ(open->infoText(), "User Time is: 12:05 (GMT 0:00)");
    EXPECT_EQ(open->userLocalTime(), now);
    EXPECT_TRUE(closed->infoText().isEmpty());
}

TEST_F(ParticipantModelTest, MotionValuesPickImageNumberAndCounters) {
    struct Case {
        int value;
        int mask;
        int image;
        int handNumber;
        std::tuple<int, int, int> counters;
        bool visible;
    };
    // Single bits pick images 9, 11, 10, 61 and 62; 8 and 16 count as positive and negative. A
    // value above 1000 is a raised hand whose number is the rest (1005 gives 5). Combined bits
    // such as 9 show no image and count nowhere but stay visible; 0 and negatives hide the icon.
    const Case cases[] = {
        {1, 1, 9, 1, {1, 0, 0}, true},  {2, 2, 11, 0, {0, 0, 0}, true},   {4, 4, 10, 0, {0, 0, 0}, true},
        {8, 8, 61, 0, {0, 1, 0}, true}, {16, 16, 62, 0, {0, 0, 1}, true}, {1005, 1, 9, 5, {1, 0, 0}, true},
        {9, 9, -1, 0, {0, 0, 0}, true}, {0, 0, -1, 0, {0, 0, 0}, false},  {-3, -3, -1, 0, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        model.clearParticipants();
        TUserNode* entry = add(1, "Ann");
        entry->setMotionMask(c.value);
        EXPECT_EQ(entry->motionMask(), c.mask) << c.value;
        EXPECT_EQ(entry->motionImageIndex(), c.image) << c.value;
        EXPECT_EQ(entry->motionIndex(), c.handNumber) << c.value;
        EXPECT_EQ(counters(), c.counters) << c.value;
        EXPECT_EQ(entry->motionIconVisible(), c.visible) << c.value;
    }
}

TEST_F(ParticipantModelTest, CountersFollowEveryChangeAndNeverGoNegative) {
    TUserNode* ann = add(1, "Ann");
    TUserNode* bob = add(2, "Bob");
    QSignalSpy spy(&model, &TParticipantModel::countersChanged);
    struct Step {
        TUserNode* entry;
        int value;
        std::tuple<int, int, int> counters;
    };
    // Each change takes the old motion out of its counter before adding the new one: ann going
    // from 1 to 8 turns (1,0,0) into (1,1,0). A combined mask like 9 counts nowhere, and 1005
    // stays a hand, so bob's switch leaves the hands count at 1.
    const Step steps[] = {
        {ann, 1, {1, 0, 0}}, {bob, 1, {2, 0, 0}}, {ann, 8, {1, 1, 0}},    {ann, 16, {1, 0, 1}},
        {ann, 9, {1, 0, 0}}, {ann, 0, {1, 0, 0}}, {bob, 1005, {1, 0, 0}}, {bob, 0, {0, 0, 0}},
    };
    for (const Step& s : steps) {
        s.entry->setMotionMask(s.value);
        EXPECT_EQ(counters(), s.counters) << s.entry->userName().toStdString() << " " << s.value;
    }
    // setMotion replaces ann's hand with the positive flag; the signal's second argument carries
    // the positive count.
    ann->setMotion(TMotion::Positive, true);
    EXPECT_TRUE(ann->hasMotion(TMotion::Positive));
    EXPECT_EQ(counters(), std::make_tuple(0, 1, 0));
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(1).toInt(), 1);
}

TEST_F(ParticipantModelTest, RemovalTakesTheMotionOutOfTheCountersAndClearResetsThem) {
    add(1, "Ann")->setMotionMask(1);
    add(2, "Bob")->setMotionMask(8);
    add(3, "Cy")->setMotionMask(16);
    add(4, "Di")->setMotionMask(8);
    // Removing Bob takes his positive out, leaving Ann's hand, Di's positive and Cy's negative.
    model.removeParticipant(2);
    EXPECT_EQ(counters(), std::make_tuple(1, 1, 1));
    model.removeParticipant(1);
    model.removeParticipant(99); // unknown: nothing
    EXPECT_EQ(counters(), std::make_tuple(0, 1, 1));
    EXPECT_EQ(model.participantCount(), 2);

    QSignalSpy spy(&model, &TParticipantModel::countersChanged);
    // Clearing resets all three counters with a single countersChanged.
    model.clearParticipants();
    EXPECT_EQ(counters(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model.participantCount(), 0);
}

TEST_F(ParticipantModelTest, RemovalMovesTheSelectionOnlyWhenTheSelectedEntryLeaves) {
    TUserNode* ann = add(1, "Ann");
    add(2, "Bob");
    TUserNode* cy = add(3, "Cy");
    // Removing another row keeps the selection on Cy.
    model.select(cy);
    model.removeParticipant(2);
    EXPECT_EQ(model.selected(), cy); // a moderator's target does not change under them
    EXPECT_TRUE(cy->isSelected());

    // With the selected Cy gone, the selection moves to Ann, the one entry left; removing the last
    // entry leaves none.
    model.removeParticipant(3);
    EXPECT_EQ(model.selected(), ann);
    EXPECT_TRUE(ann->isSelected());
    model.removeParticipant(1);
    EXPECT_EQ(model.selected(), nullptr);
}

TEST_F(ParticipantModelTest, RenumberHandsCountsRaisedHandsInNumberOrder) {
    TUserNode* ann = add(1, "Ann");
    TUserNode* bob = add(2, "Bob");
    TUserNode* cy = add(3, "Cy");
    TUserNode* di = add(4, "Di");
    ann->setMotionMask(1);
    bob->setMotionMask(1);
    cy->setMotionMask(1);
    // Each newly raised hand takes the next number in turn.
    EXPECT_EQ(std::make_tuple(ann->motionIndex(), bob->motionIndex(), cy->motionIndex()), std::make_tuple(1, 2, 3));

    bob->setMotionMask(0);
    EXPECT_EQ(bob->motionIndex(), 2); // a new mask leaves the number to renumberHands
    model.renumberHands();
    // Renumbering keeps the order of the existing numbers and closes gaps: Cy's 3 becomes 2 once
    // Bob, with number 2, has lowered his hand.
    EXPECT_EQ(std::make_tuple(ann->motionIndex(), bob->motionIndex(), cy->motionIndex()), std::make_tuple(1, 0, 2));

    di->setMotionMask(1005); // the sender's own number sorts it among the others
    ann->setMotionMask(3);   // hand and smile together: not a raised hand for numbering
    model.renumberHands();
    // Only a mask of exactly 1 counts; Cy (number 2) and Di (number 5) become 1 and 2, and Ann's
    // mask 3 sets her number to 0.
    EXPECT_EQ(std::make_tuple(ann->motionIndex(), cy->motionIndex(), di->motionIndex()), std::make_tuple(0, 1, 2));
    EXPECT_EQ(names(), (std::vector<QString>{"Ann", "Bob", "Cy", "Di"})); // rows stay where they are

    bob->setMotionMask(1007);
    cy->setMotionMask(0);
    cy->setMotionIndex(0);
    model.renumberHands();
    // Di's 2 sorts before Bob's 7, giving Di 1 and Bob 2.
    EXPECT_EQ(std::make_tuple(bob->motionIndex(), di->motionIndex()), std::make_tuple(2, 1));
}

TEST_F(ParticipantModelTest, SortModesOrderAndCollapse) {
    struct Case {
        TSortMode mode;
        std::vector<QString> expected;
    };
    // ByName sorts all; ModeratorsOnTop sorts each group by name; ByHandNumber puts hands 1 and 2
    // (Ed, Cy) first, then the rest by name. Unknown mode 7 keeps the order.
    const Case cases[] = {
        {TSortMode::ByName, {"Ann", "Bob", "Cy", "Di", "Ed"}},
        {TSortMode::ModeratorsOnTop, {"Bob", "Di", "Ann", "Cy", "Ed"}},
        {TSortMode::ByHandNumber, {"Ed", "Cy", "Ann", "Bob", "Di"}},
        {static_cast<TSortMode>(7), {"Di", "Bob", "Ed", "Ann", "Cy"}},
    };
    for (const Case& c : cases) {
        model.clearParticipants();
        add(5, "Ed")->setMotionMask(1001);
        add(1, "Ann");
        add(3, "Cy")->setMotionMask(1002);
        add(2, "Bob", 1000);
        add(4, "Di", 1000)->setExpanded(true);
        // Each moderator is inserted at the very top, so Di, added last, is ahead of Bob; others
        // follow in arrival order.
        ASSERT_EQ(names(), (std::vector<QString>{"Di", "Bob", "Ed", "Ann", "Cy"}));

        model.sortEntries(c.mode);
        EXPECT_EQ(names(), c.expected) << int(c.mode);
        // Every mode, the unknown one included, collapses all entries.
        for (int i = 0; i < model.participantCount(); ++i)
            EXPECT_FALSE(model.entryAt(i)->isExpanded());
    }
}

TEST_F(ParticipantModelTest, ExpansionIsReported) {
    TUserNode* ann = add(1, "Ann");
    QSignalSpy spy(&model, &TParticipantModel::itemExpanded);
    model.expandAll();
    ann->setExpanded(false);
    ASSERT_EQ(spy.count(), 2);
    // The second signal argument is the new expanded state: true from expandAll, false from
    // setExpanded.
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
}

TEST_F(ParticipantModelTest, RaisedHandBlinksElevenTicksThenStaysAndAnswersDoNotBlink) {
    model.setBlinkIntervalMs(1);
    TUserNode* ann = add(1, "Ann");
    TUserNode* bob = add(2, "Bob");
    std::vector<bool> annVisibility;
    int bobChanges = 0;
    QObject::connect(&model, &TParticipantModel::entryChanged, [&](TUserNode* e) {
        if (e == ann)
            annVisibility.push_back(e->motionIconVisible());
        else if (e == bob)
            ++bobChanges;
    });
    ann->setMotionMask(1);
    bob->setMotionMask(8);
    // Clearing here drops the reports made by the setMotionMask calls, so only timer reports are
    // recorded.
    annVisibility.clear();
    bobChanges = 0;

    // With a 1 ms interval the raised hand toggles ten times starting from hidden, then a final
    // visible report ends the blinking; the positive motion of Bob sends no further changes.
    QTRY_VERIFY_WITH_TIMEOUT(annVisibility.size() >= 11, 5000);
    QTest::qWait(30);
    const std::vector<bool> expected = {false, true, false, true, false, true, false, true, false, true, true};
    EXPECT_EQ(annVisibility, expected);
    EXPECT_TRUE(ann->motionIconVisible());
    EXPECT_EQ(bobChanges, 0);

    // Taking the motion back while it blinks stops the blinking at once.
    ann->setMotionMask(2);
    ann->setMotionMask(0);
    annVisibility.clear();
    QTest::qWait(30);
    EXPECT_TRUE(annVisibility.empty());
    EXPECT_FALSE(ann->motionIconVisible());
}

TEST_F(ParticipantModelTest, MotionImageIndexAndHandNumberSetters) {
    TUserNode* ann = add(1, "Ann");
    ann->setMotionMask(1005);
    // An image index of -1 hides the icon and drops the hand number to 0; a negative hand number
    // is raised to 0, and any negative activity image index is stored as -1.
    ann->setMotionImageIndex(-1);
    EXPECT_FALSE(ann->motionIconVisible());
    EXPECT_EQ(ann->motionIndex(), 0);
    ann->setMotionImageIndex(11);
    EXPECT_TRUE(ann->motionIconVisible());
    ann->setMotionIndex(-4);
    EXPECT_EQ(ann->motionIndex(), 0);
    ann->setActivityImageIndex(-9);
    EXPECT_EQ(ann->activityImageIndex(), -1);
}
