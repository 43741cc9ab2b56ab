// The poll and breakout-room windows: what they offer, enable, send and draw. With AULORA_SCREENSHOT_DIR set,
// each window is also saved there as a picture to look at.

#include "PollTestKit.h"

#include "polls/AnswerTable.h"
#include "polls/ExamFile.h"
#include "polls/ui/BreakoutWindow.h"
#include "polls/ui/FavouritePollsMenu.h"
#include "polls/ui/PollDialog.h"
#include "polls/ui/ReplyWindow.h"
#include "polls/ui/ResultsWindow.h"
#include "support/Screenshot.h"
#include "support/WindowChecks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace pollstest;
using namespace polls::ui;

using testing_support::saveShot;

namespace {

// A poll record where only the question, mask and mustReply are chosen. The type is fixed at Poll
// and the two trailing ids at 1.
wire::PollRecord pollRecord(std::int32_t mask, bool mustReply, const QString& question = QStringLiteral("Ready?")) {
    return polls::makePollRecord(wire::PollRecord::Poll, {question, mask, false, mustReply}, 1, 1);
}

// Only this exact colour counts, so blended or other pixels add nothing to a bar's width.
bool isBar(QRgb c) {
    return qRed(c) == 0x80 && qGreen(c) == 0 && qBlue(c) == 0;
}

} // namespace

TEST(PollDialog, SendNeedsAQuestionAndAnAnswer) {
    testing_support::ScriptedPrompt prompt;
    TfrmPing dialog(prompt);
    // The question field starts with a placeholder and no box is checked, so send starts disabled.
    EXPECT_EQ(dialog.questionField()->toPlainText(), "<specify your question here>");
    EXPECT_FALSE(dialog.sendButton()->isEnabled()); // nothing marked yet
    dialog.answerBox(1)->setChecked(true);
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    // A question of only blanks and line breaks disables send again, even with an answer marked.
    dialog.questionField()->setPlainText(QStringLiteral("   \n  "));
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    dialog.questionField()->setPlainText(QStringLiteral("  Is it clear?  "));
    dialog.answerBox(2)->setChecked(true);
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    // content() trims the question and builds the mask from the checked boxes: boxes 1 and 2 give
    // 0x3000000.
    EXPECT_EQ(dialog.content().question, "Is it clear?");
    EXPECT_EQ(dialog.content().answerMask, 50331648);
    // Box 3 is checked after content() is read, for the picture only.
    dialog.answerBox(3)->setChecked(true);
    dialog.resize(dialog.sizeHint());
    saveShot(dialog, QStringLiteral("poll-dialog.png"));
}

TEST(PollDialog, ExamFilesLoadIntoTheDialogAndWriteErrorsAreShown) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quiz.exm"));
    ASSERT_TRUE(polls::writeExamFile(path, QStringLiteral("Pick two"), polls::answerMask({7, 8})));
    testing_support::ScriptedPrompt prompt;
    TfrmPing dialog(prompt);
    // Box 1 is checked first to show that loading replaces the checks rather than adding to them.
    dialog.answerBox(1)->setChecked(true);
    dialog.loadExamFile(path);
    EXPECT_EQ(dialog.pathField()->text(), path);
    EXPECT_EQ(dialog.questionField()->toPlainText(), "Pick two");
    // Only boxes 7 and 8 end up checked, and box 1 is cleared.
    for (int i = 1; i <= polls::kAnswerCount; ++i)
        EXPECT_EQ(dialog.answerBox(i)->isChecked(), i == 7 || i == 8) << i;

    const QString bad = dir.filePath(QStringLiteral("missing/quiz.exm"));
    // Writing into a missing folder fails and reports through one message box, naming the path
    // after a CR LF.
    EXPECT_FALSE(dialog.saveExamFile(bad));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text, "Unable to create poll file \r\n" + bad);
    EXPECT_TRUE(dialog.saveExamFile(dir.filePath(QStringLiteral("copy.exm"))));
}

TEST(ReplyWindow, OffersTheMaskedAnswersAsOneGroupOfButtons) {
    PollClient c;
    // Created with new because the window deletes itself. The QPointer tracks whether it still
    // exists.
    auto* reply = new TfrmExam(pollRecord(0x2000001, false), c.polls(), c.client().prompt());
    QPointer<TfrmExam> alive(reply);
    reply->show();
    const auto buttons = reply->answerButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Yes");
    EXPECT_EQ(buttons[1]->text(), "Wrong");
    // The answer buttons are square, 45 by 45.
    EXPECT_EQ(buttons[0]->size(), QSize(45, 45));
    EXPECT_FALSE(reply->cancelButton()->isHidden());
    EXPECT_EQ(reply->countdownLabel()->text(), "120");

    // Sending with no button down shows a message box and keeps the window open.
    reply->send(); // nothing down yet
    ASSERT_EQ(c.client().prompt().boxes.size(), 1u);
    EXPECT_EQ(c.client().prompt().boxes[0].text, "No answer selected. \r\nPlease select an answer entry by pressing "
                                                 "the appropriate answer button.");
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // The buttons act as an exclusive group: clicking the pressed one leaves it down, and pressing
    // another releases the first.
    QTest::mouseClick(buttons[1], Qt::LeftButton); // a second click does not release it
    EXPECT_TRUE(buttons[1]->isChecked());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    saveShot(*reply, QStringLiteral("reply-window.png"));
    reply->send();
    // send schedules the window's deletion. Running the deferred-delete events lets the QPointer
    // show that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // sent and closed
}

TEST(ReplyWindow, AMustReplyHasNoCancelAndTheCountdownClosesIt) {
    PollClient c;
    auto* reply = new TfrmExam(pollRecord(polls::answerMask({1, 2, 3, 4, 5, 6}), true), c.polls(), c.client().prompt());
    QPointer<TfrmExam> alive(reply);
    reply->show();
    // With mustReply set, the cancel button is hidden.
    EXPECT_TRUE(reply->cancelButton()->isHidden());
    reply->tick();
    // After the first tick the label still shows 120, the value that tick returned.
    EXPECT_EQ(reply->countdownLabel()->text(), "120");
    for (int second = 2; second < 120; ++second)
        reply->tick();
    // After 119 ticks the label shows 2 and the window is still open.
    EXPECT_EQ(reply->countdownLabel()->text(), "2");
    EXPECT_TRUE(reply->isVisible());
    reply->tick();
    // The 120th tick closes the window without any message box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(c.client().prompt().boxes.empty());
}

TEST(ResultsWindow, RowsTotalsAndTheChartAsDrawn) {
    polls::TPollResults results;
    TfrmPollresults window(results);
    results.reset(QStringLiteral("Did the exercise make sense?"));
    // Participant 1 has role 1000 and is passed as the poller, so the rows cover only the other
    // three.
    const std::vector<protocol::ParticipantInfo> room = {{1, QStringLiteral("Dr. Helen Ward"), 1000},
                                                         {2, QStringLiteral("Ana Lima"), 0},
                                                         {3, QStringLiteral("Tom Becker"), 0},
                                                         {4, QStringLiteral("Yuki Sato"), 0}};
    results.addAnswer(2, 1, room, 1);
    results.addAnswer(3, 1, room, 1);
    window.resize(460, 480);
    window.showResults();
    // There are three rows: two Yes replies and one with none, shown in column 1 as the no-answer
    // marker.
    EXPECT_EQ(window.rowsView()->topLevelItemCount(), 3);
    EXPECT_EQ(window.rowsView()->topLevelItem(2)->text(1), "<No Answer>");
    EXPECT_EQ(window.answersLabel()->text(), "Total number of answers: 2");
    EXPECT_EQ(window.participantsLabel()->text(), "Total number of participants: 3");
    saveShot(window, QStringLiteral("poll-results.png"));

    // Bars end 20 pixels from the chart's right edge: 10 pixels for two users, 5 for one.
    const QImage chart = window.chart()->grab().toImage();
    const int right = window.chart()->width() - 20;
    // Counts the bar-coloured pixels along one scan line.
    auto barWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < chart.width(); ++x)
            n += isBar(chart.pixel(x, y));
        return n;
    };
    EXPECT_EQ(barWidth(12), 10);
    EXPECT_EQ(barWidth(32), 5);
    // The pixel just left of right is bar and the one at right is not, so the bar ends exactly 20
    // pixels from the edge.
    EXPECT_TRUE(isBar(chart.pixel(right - 1, 12)));
    EXPECT_FALSE(isBar(chart.pixel(right, 12)));
}

TEST(FavouritePollsMenu, OneItemPerQuestionAndEnabledOnlyWithOne) {
    // With no favourites, the menu is disabled.
    TFavouritePollsMenu menu({});
    EXPECT_FALSE(menu.isEnabled());
    QStringList chosen;
    QObject::connect(&menu, &TFavouritePollsMenu::favouriteChosen, [&](const QString& q) { chosen << q; });
    menu.addFavourite(QStringLiteral("Q & A?"));
    // Blanks around a question are trimmed before comparing, so this duplicate adds no item.
    menu.addFavourite(QStringLiteral(" Q & A? "));
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_TRUE(menu.isEnabled());
    menu.actions()[0]->trigger();
    // Triggering the item emits the trimmed question.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Q & A?")});
}

TEST(BreakoutWindow, TheTreeShowsTheRoomsAndOnlyParticipantsMoveOntoRooms) {
    PollClient c;
    // The own user enters the main room as moderator before the window exists.
    c.enter(kMainRoom, true);
    TfrmBreakOutRooms window(c.breakout());
    window.resize(300, 420);
    window.show();
    // Rooms and members arrive after the window is shown, so the tree fills from the core's change
    // notices.
    c.deliver(134, kOwnId, roomList({roomRecord(4, "Group A"), roomRecord(5, "Group B"), roomRecord(6, "Quiet")}));
    c.deliver(135, kOwnId, roomMembers(4, {userRecord(40, "Ana Lima"), userRecord(41, "Tom Becker")}));
    c.deliver(135, kOwnId, roomMembers(5, {userRecord(50, "Yuki Sato")}));
    QTreeWidget* tree = window.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* a = tree->topLevelItem(0);
    EXPECT_EQ(a->text(0), "#4: Group A");
    // Room items are bold and expanded so that their members show.
    EXPECT_TRUE(a->font(0).bold());
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(1)->text(0), "Tom Becker");

    std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    QObject::connect(window.tree(), &TBreakoutTree::participantDropped,
                     [&](std::int32_t user, std::int32_t room) { moves.emplace_back(user, room); });
    QTreeWidgetItem* b = tree->topLevelItem(1);
    // A participant dropped on another room emits the participant and room ids. Only this drop is
    // accepted, giving (41, 5).
    EXPECT_TRUE(window.tree()->dropOn(a->child(1), b));
    EXPECT_FALSE(window.tree()->dropOn(a, b));                     // a room is never dragged
    EXPECT_FALSE(window.tree()->dropOn(a->child(0), b->child(0))); // nor dropped onto a participant
    EXPECT_FALSE(window.tree()->dropOn(a->child(0), a));           // nor back into its own room
    EXPECT_EQ(moves, (std::vector<std::pair<std::int32_t, std::int32_t>>{{41, 5}}));

    // Entering a room needs a room to be selected.
    EXPECT_FALSE(window.enterRoomAction()->isEnabled());
    tree->setCurrentItem(b);
    EXPECT_TRUE(window.enterRoomAction()->isEnabled());
    EXPECT_TRUE(window.returnAllAction()->isEnabled());
    // Return all is on, but return is off because the own user is already in the main room.
    EXPECT_FALSE(window.returnAction()->isEnabled()); // already in the main room
    // The selection survives a fresh member list.
    c.deliver(135, kOwnId, roomMembers(6, {userRecord(60, "Omar Haddad")}));
    // A fresh member list for room 6 keeps room 5 selected.
    EXPECT_EQ(tree->currentItem()->text(0), "#5: Group B");
    saveShot(window, QStringLiteral("breakout-rooms.png"));
}

// Under the build's pseudo-translation every poll window shows translated texts with room for them, and every
// control has a name a screen reader reads out. Questions, names and rooms are the users' own.
TEST(PollWindows, ReadyForTranslationAndScreenReaders) {
    // The pseudo-translation must load, or the checks below have nothing to compare against.
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    using testing_support::expectReadyForTranslation;
    testing_support::ScriptedPrompt prompt;
    TfrmPing dialog(prompt);
    expectReadyForTranslation(dialog, QStringLiteral("poll-dialog-pseudo.png"));

    PollClient c;
    TfrmExam reply(pollRecord(polls::answerMask({1, 2, 5, 23}), true), c.polls(), c.client().prompt());
    // widgetsShowing lists the widgets that show the user's own question, and the translation
    // check leaves those out.
    expectReadyForTranslation(reply, QStringLiteral("poll-reply-pseudo.png"),
                              testing_support::widgetsShowing(reply, {"Ready?"}));

    polls::TPollResults results;
    TfrmPollresults window(results);
    results.reset(QStringLiteral("Ready?"));
    results.addAnswer(2, 1, {{1, QStringLiteral("Ann"), 1000}, {2, QStringLiteral("Ben"), 0}}, 1);
    window.showResults();
    expectReadyForTranslation(window, QStringLiteral("poll-results-pseudo.png"),
                              testing_support::widgetsShowing(window, {"Ready?"}));

    // The own user enters as moderator first, so the breakout window is built for a moderator.
    c.enter(kMainRoom, true);
    TfrmBreakOutRooms rooms(c.breakout());
    expectReadyForTranslation(rooms, QStringLiteral("breakout-rooms-pseudo.png"));
}
