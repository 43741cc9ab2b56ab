// The bot's polls and breakout-rooms part: it polls and moves people as a moderator would, answers the polls it
// gets as its script says (or lets them run out), logs what it gets and the answers to its own polls, and beeps
// into its log. Pings and beeps are answered by the poll core, and a move instruction is followed by the
// breakout-room core, as in the program.

#include "bot/BotParts.h"

#include "polls/AnswerTable.h"
#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "protocol/TDM.h"

#include <QTimer>

#include <algorithm>

namespace bot {
namespace {

// Holds references to the poll and breakout-room cores it adds to the hub. m_answer (0 for none)
// decides how incoming polls are answered. m_returnDone is set only while a "return all" waits for
// the room lists.
class TBotPolls : public TBotPart {
public:
    // How long "return all" waits for the room lists before it returns everybody from the rooms it
    // knows.
    static constexpr int kListsTimeoutMs = 10000;

    TBotPolls(protocol::TDM& tdm, QTextStream& log)
        : m_tdm(tdm), m_log(log), m_polls(tdm.addSubsystem<polls::TPollSession>(tdm)),
          m_breakout(tdm.addSubsystem<polls::TBreakoutRooms>(tdm)) {
        // Each beep the hub reports is only logged; its two numbers are ignored.
        tdm.hooks().beep = [this](int, int) { m_log << "beep" << Qt::endl; };
        QObject::connect(&m_polls, &polls::TPollSession::pollReceived, &m_polls,
                         [this](const wire::PollRecord& poll) { answer(poll); });
        // The answer is found by scanning every result row for the replier's id, so a replier with
        // several rows is logged once per row.
        QObject::connect(&m_polls, &polls::TPollSession::answerReceived, &m_polls, [this](std::int32_t replier) {
            for (const polls::PollRow& row : m_polls.results().rows())
                if (row.userId == replier)
                    m_log << "poll answer from " << replier << ": " << row.answer << Qt::endl;
        });
        // Every change to the rooms reaches listed, including when no "return all" is waiting; in
        // that case the rooms are only logged.
        QObject::connect(&m_breakout, &polls::TBreakoutRooms::roomsChanged, &m_breakout, [this] { listed(); });
        m_listsTimeout.setSingleShot(true);
        m_listsTimeout.setInterval(kListsTimeoutMs);
        // On timeout the return goes ahead with the rooms as they stand.
        QObject::connect(&m_listsTimeout, &QTimer::timeout, &m_breakout, [this] {
            m_log << "return all: the breakout rooms were not listed in time" << Qt::endl;
            returnAll();
        });
    }

    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Poll:
            // Without moderator rights the verb is still claimed (true) so that no other part runs
            // it; only the log shows it was refused.
            if (moderator("poll")) {
                m_polls.poll({action.text, action.number});
                m_log << "poll sent: " << action.text << Qt::endl;
            }
            return true;
        case BotActionKind::Answer:
            // Only stored here, so it applies to polls received from now on; 0 means not
            // answering.
            m_answer = action.number;
            m_log << "polls: "
                  << (m_answer ? QStringLiteral("answering ") + polls::answerText(m_answer)
                               : QStringLiteral("not answering"))
                  << Qt::endl;
            return true;
        case BotActionKind::BreakoutNew:
            if (moderator("breakout new"))
                m_breakout.CreateBreakoutRoom(QString());
            return true;
        case BotActionKind::Move:
            if (moderator("move"))
                m_breakout.MoveToRoom(action.number, action.room);
            return true;
        default:
            return false;
        }
    }

    // "return all" asks for the breakout rooms and their members first, so it moves everybody in them now.
    bool runAndWait(const BotAction& action, const std::function<void()>& done) override {
        // done is called at once when rights are missing; otherwise returnAll calls it, either
        // after the lists arrive or after the timeout.
        if (action.kind != BotActionKind::ReturnAll)
            return false;
        if (!moderator("return all")) {
            done();
            return true;
        }
        m_returnDone = done;
        // The timer starts before the request, so an answer that never comes still ends the wait.
        m_listsTimeout.start();
        m_breakout.RequestBreakoutRooms();
        return true;
    }

private:
    bool moderator(const char* action) {
        if (m_tdm.moderator())
            return true;
        m_log << action << ": no moderator rights" << Qt::endl;
        return false;
    }

    void answer(const wire::PollRecord& poll) {
        m_log << "poll from " << poll.fromId() << ": " << polls::questionOf(poll) << Qt::endl;
        const std::vector<int> offered = polls::offeredAnswers(poll.answerMask());
        if (m_answer == 0) {
            m_log << "poll not answered" << Qt::endl;
        } else if (std::find(offered.begin(), offered.end(), m_answer) == offered.end()) {
            m_log << "poll not answered: " << polls::answerText(m_answer) << " is not offered" << Qt::endl;
        } else {
            m_polls.SendPollAnswer(poll.fromId(), m_answer);
            m_log << "poll answered " << polls::answerText(m_answer) << Qt::endl;
        }
    }

    void listed() {
        // Lists are still arriving: the rooms are logged, and a return made, only once the last
        // list is in.
        if (m_breakout.waitingForLists())
            return;
        for (const polls::BreakoutRoom& room : m_breakout.rooms())
            m_log << "breakout room " << room.caption() << ": " << room.members.size() << " in it" << Qt::endl;
        if (m_returnDone)
            returnAll();
    }

    void returnAll() {
        m_listsTimeout.stop();
        m_log << "return all: " << m_breakout.returnAllUsers() << " sent back" << Qt::endl;
        // Clearing m_returnDone before calling it keeps a later roomsChanged from returning
        // everybody again, and lets done start a new "return all".
        std::exchange(m_returnDone, nullptr)();
    }

    protocol::TDM& m_tdm;
    QTextStream& m_log;
    polls::TPollSession& m_polls;
    polls::TBreakoutRooms& m_breakout;
    int m_answer = 0;
    std::function<void()> m_returnDone;
    QTimer m_listsTimeout;
};

} // namespace

std::unique_ptr<TBotPart> makeBotPolls(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotPolls>(tdm, log);
}

} // namespace bot
