// Polls, pings and breakout rooms between three real clients in the demo room of a real aulora-roomd.

#include "RoomOfThree.h"

#include "polls/AnswerTable.h"
#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "polls/ui/ReplyWindow.h"

#include <QAbstractButton>
#include <QPointer>

using namespace testing_support;

namespace {

// A client core with the subsystems a poll and a move need, as the program assembles them.
struct Member {
    // The client is declared first, so it is built before the initialiser list binds the three
    // subsystem references to subsystems added to its core; moving it below them would bind them
    // to an unbuilt client.
    SessionClient client;
    session::TParticipants& participants;
    polls::TPollSession& polls;
    polls::TBreakoutRooms& breakout;
    // QPointer lets a reply window that deletes itself read as null instead of dangling, which
    // replyClosed relies on.
    std::vector<QPointer<polls::ui::TfrmExam>> replies;
    // Counts calls to the beep hook set in the constructor; the hook's two arguments are ignored.
    int beeps = 0;

    explicit Member(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          polls(client.tdm().addSubsystem<polls::TPollSession>(client.tdm())),
          breakout(client.tdm().addSubsystem<polls::TBreakoutRooms>(client.tdm())) {
        client.tdm().hooks().beep = [this](int, int) { ++beeps; };
        // Every poll received opens and shows its own reply window, appended in arrival order, so
        // replies[0] belongs to the first poll.
        QObject::connect(&polls, &polls::TPollSession::pollReceived, [this](const wire::PollRecord& poll) {
            replies.emplace_back(new polls::ui::TfrmExam(poll, polls, client.prompt()));
            replies.back()->show();
        });
    }
    // Windows still alive are deleted here; for one that already deleted itself, data() is null
    // and the delete is a no-op.
    ~Member() {
        for (auto& r : replies)
            delete r.data();
    }
    std::int32_t id() { return client.tdm().ownUserId(); }
    std::int32_t room() { return client.tdm().room().room(); }
    /// The reply window of the n-th poll has closed (it deletes itself later).
    bool replyClosed(std::size_t n) { return replies.size() > n && (!replies[n] || !replies[n]->isVisible()); }
    // A member counts as settled only once the room number matches, the room is entered and no
    // progress is shown, so a move still under way does not pass.
    bool settledIn(std::int32_t number) {
        return room() == number && client.tdm().roomEntered() && !client.prompt().progressVisible();
    }
    // An absent participant reads as -2, kept apart from the -1 a cleared mark reads as after
    // beepUsers.
    int mark(std::int32_t of) {
        const session::TUserNode* e = participants.model().findParticipant(of);
        return e ? e->activityImageIndex() : -2;
    }
};

class PollsTest : public RoomOfThree<Member> {
protected:
    // Members are picked by the index the fixture joined them in; index 0 is the moderator
    // account.
    Member& mod() { return *m_members[0]; }
    Member& ann() { return *m_members[1]; }
    Member& ben() { return *m_members[2]; }
};

} // namespace

TEST_F(PollsTest, APollToTwoParticipantsOneAnswersOneLetsItRunOut) {
    // The question offers two answers, built by answerMask from 1 and 2, so Ann's window must show
    // exactly two buttons.
    mod().polls.poll({QStringLiteral("Shall we start?"), polls::answerMask({1, 2})});
    ASSERT_TRUE(waitUntil([&] { return ann().replies.size() == 1 && ben().replies.size() == 1; }));
    EXPECT_TRUE(mod().replies.empty()); // the poller gets no reply window

    polls::ui::TfrmExam* annWindow = ann().replies[0];
    const auto buttons = annWindow->answerButtons();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();
    // Ann picks the first answer and sends it; Ben's window instead gets kSeconds ticks, running
    // its time out without real waiting.
    annWindow->send();
    for (int second = 0; second < polls::TPollReply::kSeconds; ++second)
        ben().replies[0]->tick();
    ASSERT_TRUE(waitUntil([&] { return ann().replyClosed(0) && ben().replyClosed(0); }));

    // Ben's acknowledgement after its window ran out comes after anything else it sent.
    ben().polls.SendAcknowledge(mod().id());
    // The moderator's mark for Ben changing to received shows his acknowledgement arrived, and it
    // follows all he sent, so the results are complete when read.
    ASSERT_TRUE(waitUntil([&] { return mod().mark(ben().id()) == session::images::kContentReceived; }));
    const polls::TPollResults& results = mod().polls.results();
    EXPECT_EQ(results.question(), "Shall we start?");
    ASSERT_EQ(results.rows().size(), 2u);
    for (const auto& row : results.rows())
        EXPECT_EQ(row.answer, row.userId == ann().id() ? "Yes" : "<No Answer>") << row.name.toStdString();
    // One answer out of two rows gives the chart label its 50.00% and its count of 1 user.
    EXPECT_EQ(results.answerCount(), 1);
    EXPECT_EQ(results.chart()[0].label, "Yes (50.00% or 1 users)");
}

TEST_F(PollsTest, PingsAndBeepsAreAcknowledgedToTheModerator) {
    mod().polls.checkConnectivity();
    ASSERT_TRUE(waitUntil([&] {
        return mod().mark(ann().id()) == session::images::kContentReceived &&
               mod().mark(ben().id()) == session::images::kContentReceived;
    }));
    EXPECT_EQ(ann().beeps + ben().beeps, 0);
    EXPECT_TRUE(ann().replies.empty());
    // The marks are cleared at once inside the call, so the -1 check just after it sees them
    // before any acknowledgement comes back.
    mod().polls.beepUsers(); // clears the marks, then they come back
    EXPECT_EQ(mod().mark(ann().id()), -1);
    ASSERT_TRUE(waitUntil([&] { return mod().mark(ann().id()) == session::images::kContentReceived; }));
    ASSERT_TRUE(waitUntil([&] { return ann().beeps == 1 && ben().beeps == 1; }));
    // A participant's poll reaches nobody.
    ann().polls.poll({QStringLiteral("Mine?"), 1});
    // Ben's acknowledgement to Ann gives the wait an event to end on before checking that Ben got
    // no reply window.
    ben().polls.SendAcknowledge(ann().id());
    ASSERT_TRUE(waitUntil([&] { return ann().mark(ben().id()) == session::images::kContentReceived; }));
    EXPECT_TRUE(ben().replies.empty());
}

TEST_F(PollsTest, BreakoutRoomsSplitTheClassAndReturnAllBringsEverybodyBack) {
    ASSERT_TRUE(waitUntil([&] { return mod().breakout.available(); }));
    polls::TBreakoutRooms& tree = mod().breakout;
    // Both rooms are created with empty names; their numbers are read only after both exist and
    // the lists are no longer pending.
    tree.CreateBreakoutRoom(QString());
    tree.CreateBreakoutRoom(QString());
    ASSERT_TRUE(waitUntil([&] { return tree.rooms().size() == 2 && !tree.waitingForLists(); }));
    const std::int32_t first = tree.rooms()[0].number();
    const std::int32_t second = tree.rooms()[1].number();
    // The new room number stays below 1000, apart from the main room 1001.
    EXPECT_LT(second, 1000);

    tree.MoveToRoom(ann().id(), first);
    tree.MoveToRoom(ben().id(), second);
    ASSERT_TRUE(waitUntil([&] { return ann().settledIn(first) && ben().settledIn(second); }));
    EXPECT_EQ(ann().breakout.mainRoom(), 1001);
    // The moderator's tree follows the moves.
    ASSERT_TRUE(waitUntil([&] {
        const auto* a = tree.findRoom(first);
        const auto* b = tree.findRoom(second);
        return a && b && a->members.size() == 1 && b->members.size() == 1 && a->members[0].userId() == ann().id() &&
               b->members[0].userId() == ben().id();
    }));
    // With Ann and Ben moved out, the moderator's own model holds only the moderator.
    ASSERT_TRUE(waitUntil([&] { return mod().participants.model().participantCount() == 1; }));

    // returnAllUsers reports how many users it sent back, 2 here; after both settle in 1001, every
    // model must show three again and both breakout rooms end empty.
    EXPECT_EQ(tree.returnAllUsers(), 2);
    ASSERT_TRUE(waitUntil([&] { return ann().settledIn(1001) && ben().settledIn(1001); }));
    ASSERT_TRUE(everybodySeesEverybody());
    ASSERT_TRUE(
        waitUntil([&] { return tree.findRoom(first)->members.empty() && tree.findRoom(second)->members.empty(); }));
}
