// The poll core without windows: masks, results and their chart, the countdown, exam files and favourites.

#include "polls/AnswerTable.h"
#include "polls/ExamFile.h"
#include "polls/FavouritePolls.h"
#include "polls/PollReply.h"
#include "polls/PollResults.h"
#include "protocol/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace polls;

// Answer i of the 26 sits at bit 26 - i, so answer 1 is the top bit and answer 26 the lowest. Yes
// (1) and No (2) give 0x2000000 + 0x1000000 = 0x3000000, and answers 17 to 20 give bits 9 down to
// 6, which is 0x3C0.
TEST(AnswerTable, MasksAreTheTableReadAsOneBinaryNumber) {
    const struct {
        std::vector<int> answers;
        std::int32_t mask;
    } cases[] = {
        {{1, 2}, 50331648}, // Yes and No: 0x3000000
        {{26}, 1},          // Wrong
        {{1, 26}, 0x2000001},
        {{17, 18, 19, 20}, 0x3C0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerMask(c.answers), c.mask);
        // offeredAnswers lists the answers in ascending order, so each case's vector also reads
        // its mask back.
        EXPECT_EQ(offeredAnswers(c.mask), c.answers);
    }
    // Indices outside 1 to 26 are dropped before any bit is set.
    EXPECT_EQ(answerMask({0, 27, 5}), answerMask({5}));
    // Bits above the 26 answers (a negative mask too) offer nothing more.
    EXPECT_EQ(offeredAnswers(0x4000000 | 0x1), std::vector<int>{26});
    // With all 32 bits set, only the 26 answers are offered.
    EXPECT_EQ(offeredAnswers(-1).size(), 26u);
}

TEST(AnswerTable, TextsAndIndices) {
    EXPECT_EQ(answerText(1), "Yes");
    EXPECT_EQ(answerText(6), "May be");
    EXPECT_EQ(answerText(16), "10");
    EXPECT_EQ(answerText(26), "Wrong");
    EXPECT_EQ(answerText(0), "");
    EXPECT_EQ(answerText(27), "");
    // Lookup ignores surrounding blanks and letter case but not inner spacing, so "maybe" matches
    // nothing and gives 0.
    EXPECT_EQ(answerIndex(QStringLiteral("  not SURE ")), 5);
    EXPECT_EQ(answerIndex(QStringLiteral("10")), 16);
    EXPECT_EQ(answerIndex(QStringLiteral("maybe")), 0);
    // Each text maps back to its own index, which also means no two answers share a text.
    for (int i = 1; i <= kAnswerCount; ++i)
        EXPECT_EQ(answerIndex(answerText(i)), i);
}

namespace {

// Four participants in list order. The first, id 1 with role 1000, is the id these tests pass as
// the poller, so the result rows start with the second.
std::vector<protocol::ParticipantInfo> room() {
    return {{1, QStringLiteral("Moderator"), 1000},
            {2, QStringLiteral("Ann"), 0},
            {3, QStringLiteral("Ben"), 0},
            {4, QStringLiteral("Cleo"), 0}};
}

} // namespace

TEST(PollResults, TheChartOfTwoYesAndOneUnanswered) {
    TPollResults results;
    results.reset(QStringLiteral("Ready?"));
    results.addAnswer(2, 1, room(), 1);
    results.addAnswer(3, 1, room(), 1);
    // participantCount counts rows, and the poller's own entry is left out of them.
    ASSERT_EQ(results.participantCount(), 3); // the poller has no row
    EXPECT_EQ(results.answerCount(), 2);
    // Two of three rows answered Yes, so 2/3 prints as 66.67% and 1/3 as 33.33%. Bar widths follow
    // the counts at 5 per user, and the bars stand 20 apart, starting at 5.
    const auto chart = results.chart();
    ASSERT_EQ(chart.size(), 2u);
    EXPECT_EQ(chart[0].label, "Yes (66.67% or 2 users)");
    EXPECT_TRUE(chart[0].bold);
    EXPECT_EQ(chart[0].width, 10);
    EXPECT_EQ(chart[0].top, 5);
    // Rows with no reply form a group of their own under the no-answer marker.
    EXPECT_EQ(chart[1].label, "<No Answer> (33.33% or 1 users)");
    EXPECT_FALSE(chart[1].bold);
    EXPECT_EQ(chart[1].width, 5);
    EXPECT_EQ(chart[1].top, 25);
    // The summary is the chart labels, each ended by CR LF.
    EXPECT_EQ(results.summary(), "Yes (66.67% or 2 users)\r\n<No Answer> (33.33% or 1 users)\r\n");
}

TEST(PollResults, RowsFollowTheListAndTheLatestAnswer) {
    TPollResults results;
    results.reset(QStringLiteral("Which one?"));
    // Answer 17 is "A". With the poller left out, the rows run Ann, Ben, Cleo, so rows()[2] is the
    // replier's row.
    results.addAnswer(4, 17, room(), 1);
    EXPECT_EQ(results.rows()[0].name, "Ann"); // rows in list order, the replier's answer in its row
    EXPECT_EQ(results.rows()[2].answer, "A");
    results.addAnswer(4, 18, room(), 1); // a second answer replaces the first
    // An id missing from the list gets a row at the end, named by its number. Index 99 has no
    // text, so that row's answer is empty yet still counts, which makes answerCount 2.
    results.addAnswer(9, 99, room(), 1); // somebody who left already, with an index outside the table
    ASSERT_EQ(results.rows().size(), 4u);
    EXPECT_EQ(results.rows()[2].answer, "B");
    EXPECT_EQ(results.rows()[3].name, "9");
    EXPECT_EQ(results.rows()[3].answer, "");
    EXPECT_EQ(results.answerCount(), 2);
    // Answers group by their upper-cased text in the order of their first row.
    const auto chart = results.chart();
    // The groups are the no-answer marker for rows 0 and 1, then "B", then the empty answer of row
    // 3.
    ASSERT_EQ(chart.size(), 3u);
    EXPECT_EQ(chart[0].answer, kNoAnswer);
    EXPECT_EQ(chart[0].count, 2);
    // reset drops both the rows and the chart, ready for the next question.
    results.reset(QStringLiteral("Next"));
    EXPECT_TRUE(results.rows().empty());
    EXPECT_TRUE(results.chart().empty());
}

TEST(PollResults, SavingKeepsTheEarlierFileAsBak) {
    QTemporaryDir dir;
    // Only the ending of the proposed name is checked, including its .rtf extension.
    const QString path = dir.filePath(TPollResults::proposedFileName(QDateTime(QDate(2024, 3, 7), QTime(9, 5))));
    EXPECT_TRUE(path.endsWith("Aulora Poll Mar-07-2024 0905.rtf"));
    TPollResults results;
    results.reset(QStringLiteral("Ready?"));
    // The poller's id is not in this list, so both participants get rows: one Yes and one
    // unanswered, at 50% each.
    results.addAnswer(2, 1, {{2, QStringLiteral("Ann, Lee"), 0}, {3, QStringLiteral("Ben"), 0}}, 1);
    // A file already sits at the path, so the test can show that save keeps it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older results");
    old.close();
    ASSERT_TRUE(results.save(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The layout is the question, a blank line, and one row per participant. A name holding a
    // comma and the no-answer marker are quoted, while plain fields are not. Then come a blank
    // line and the summary.
    EXPECT_EQ(saved.readAll(), "Ready?\r\n\r\n\"Ann, Lee\",Yes\r\nBen,\"<No Answer>\"\r\n\r\n"
                               "Yes (50.00% or 1 users)\r\n<No Answer> (50.00% or 1 users)\r\n");
    // The earlier file is kept under the same name with .bak in place of .rtf.
    QFile bak(dir.filePath("Aulora Poll Mar-07-2024 0905.bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), "older results");
}

TEST(PollReply, TheCountdownShowsEachSecondAndEndsAfter120) {
    wire::PollRecord poll;
    poll.setAnswerMask(0x2000001);
    TPollReply reply(poll);
    EXPECT_EQ(reply.secondsLeft(), 120);
    // tick returns the count before lowering it, so the first call gives 120.
    EXPECT_EQ(reply.tick(), 120); // the value as it stood, then it goes down
    for (int second = 2; second < 120; ++second)
        ASSERT_EQ(reply.tick(), 121 - second);
    // The 120th tick would stand at 1 but returns 0, which is what closes the window.
    EXPECT_EQ(reply.tick(), 0); // the 120th second closes the window
    // Mask 0x2000001 is answers 1 and 26, in ascending order.
    EXPECT_EQ(reply.answers(), (std::vector<int>{1, 26}));
    // Only the mask is set on the record, and with that the reply may be cancelled.
    EXPECT_TRUE(reply.mayCancel());
}

TEST(PollRequest, TheQuestionIsCutBeforeACharacterThatWouldNotFit) {
    // After 199 single-byte characters, the first é already passes the byte limit, so it is left
    // out whole rather than cut inside its encoding.
    const QString question = QString(199, u'q') + QStringLiteral("\u00e9\u00e9");
    EXPECT_EQ(questionBytes(question), std::string(199, 'q'));
    // A character outside the 16-bit range is held in QString as a surrogate pair, and none of it
    // is kept when it would not fit.
    const QString emoji = QString(198, u'q') + QStringLiteral("\U0001F600");
    EXPECT_EQ(questionBytes(emoji), std::string(198, 'q'));
    EXPECT_EQ(questionBytes(QStringLiteral("short")), "short");
}

TEST(ExamFile, ARoundTripAndFilesThatAreNotExams) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quiz.exm"));
    ASSERT_TRUE(writeExamFile(path, QStringLiteral("Capital of France?"), answerMask({17, 18})));
    QFile file(path);
    // The written file is 221 bytes. The appended bytes below show that readExamFile reads no
    // further than that.
    EXPECT_EQ(file.size(), 221);
    const auto poll = readExamFile(path);
    ASSERT_TRUE(poll.has_value());
    EXPECT_EQ(poll->question, "Capital of France?");
    EXPECT_EQ(offeredAnswers(poll->answerMask), (std::vector<int>{17, 18}));
    // writeExamFile takes no must-reply flag, and the poll reads back with mustReply false.
    EXPECT_FALSE(poll->mustReply);

    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(1000, 'x')); // trailing bytes are not read
    file.close();
    EXPECT_TRUE(readExamFile(path).has_value());
    // Cut to 100 bytes, the record is incomplete, and reading returns no poll at all.
    ASSERT_TRUE(file.resize(100));
    EXPECT_FALSE(readExamFile(path).has_value());
    EXPECT_FALSE(readExamFile(dir.filePath(QStringLiteral("missing.exm"))).has_value());
    // Writing into a folder that does not exist fails, and the folder is not created.
    EXPECT_FALSE(writeExamFile(dir.filePath(QStringLiteral("no/such/folder.exm")), QStringLiteral("q"), 1));
}

TEST(FavouritePolls, StoredUnderTheirQuestionWhateverItHolds) {
    QTemporaryDir dir;
    const QStringList questions = {QStringLiteral("Ready?"), QStringLiteral("1/2 or 3\\4 at 50% & more?"),
                                   QStringLiteral("%2F is not a slash")};
    {
        // The settings files live in the temporary folder. The inner scope closes this store
        // before a second one reads the same files.
        protocol::SettingsStore store(protocol::SettingsStore::privateLocations(dir.path()));
        for (int i = 0; i < questions.size(); ++i)
            storeFavourite(store, {QStringLiteral("  ") + questions[i], answerMask({i + 1}), false, i == 1});
    }
    protocol::SettingsStore store(protocol::SettingsStore::privateLocations(dir.path()));
    QStringList listed = favouriteQuestions(store);
    // The lists are sorted because the test does not rely on the order favouriteQuestions returns.
    listed.sort();
    QStringList expected = questions;
    expected.sort();
    // Slashes, backslashes, percent signs, ampersands and the literal %2F all come back unchanged,
    // so the key encoding round-trips them.
    EXPECT_EQ(listed, expected);
    for (int i = 0; i < questions.size(); ++i) {
        const auto poll = readFavourite(store, questions[i]);
        ASSERT_TRUE(poll.has_value()) << questions[i].toStdString();
        EXPECT_EQ(poll->answerMask, answerMask({i + 1}));
        EXPECT_EQ(poll->mustReply, i == 1);
    }
    EXPECT_FALSE(readFavourite(store, QStringLiteral("Never stored")).has_value());
}
