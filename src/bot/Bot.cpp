/*
 * Builds the parts of a bot session, then runs its script one action at a time once the session
 * has started and the room entry has settled. Actions run in order through the index m_next. A
 * wait action pauses on the single-shot m_wait timer, the connection check pauses until its result
 * arrives, and a part's runAndWait pauses until that part calls back. Any other action is handed
 * to the parts in turn until one of them takes it.
 */
#include "bot/Bot.h"

#include "documents/Documents.h"
#include "protocol/TDM.h"
#include "protocol/WriterThread.h"

namespace bot {

TBot::TBot(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> audio, std::vector<BotAction> script,
           QTextStream& log)
    : m_tdm(tdm), m_script(std::move(script)), m_log(log) {
    // Each part adds its subsystem to the hub while it is built here, so the bot's subsystems
    // exist in this order before any script action runs.
    m_parts.push_back(makeBotParticipants(tdm, log));
    m_parts.push_back(makeBotChat(tdm, log));
    m_parts.push_back(makeBotAudio(tdm, std::move(audio), log));
    m_parts.push_back(makeBotBoards(tdm, log));
    m_parts.push_back(makeBotSharing(tdm, log));
    m_parts.push_back(makeBotPolls(tdm, log));
    m_parts.push_back(makeBotRecording(tdm, log));
    m_parts.push_back(makeBotVideo(tdm, log));
    // The documents and web-tour parts share this one library subsystem, so it is added once and
    // handed to both.
    auto& library = tdm.addSubsystem<documents::TDocuments>(tdm);
    m_parts.push_back(makeBotDocuments(library, log));
    m_parts.push_back(makeBotWebTour(library, log));

    connect(&tdm, &protocol::TDM::sessionStarted, this, [this] {
        m_log << "in room " << m_tdm.ownRoom() << " as user " << m_tdm.ownUserId() << Qt::endl;
        m_inRoom = true;
    });
    // Any close request ends the bot with exit code 1, whatever the flag says; only the "quit"
    // action path emits 0.
    connect(&tdm, &protocol::TDM::closeRequested, this, [this](bool) { emit finished(1); });
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &TBot::runNext);
}

TBot::~TBot() = default;

// The exchange happens only when m_inRoom is already true, so a settle that comes before
// sessionStarted is ignored and a later one can still start the script; once started, further
// calls do nothing.
void TBot::entrySettled() {
    if (m_inRoom && !std::exchange(m_started, true))
        runNext();
}

void TBot::summarize() {
    for (const auto& part : m_parts)
        part->summarize();
}

void TBot::runNext() {
    // Actions that neither wait nor end the script run back to back in this loop; an action no
    // part claims is skipped without a log line.
    while (m_next < m_script.size()) {
        const BotAction& action = m_script[m_next++];
        if (action.kind == BotActionKind::Wait) {
            m_wait.start(action.number);
            return;
        }
        if (action.kind == BotActionKind::Check) {
            checkConnection();
            return;
        }
        if (action.kind == BotActionKind::Quit) {
            m_log << "quit" << Qt::endl;
            finishWhenSent();
            return;
        }
        if (runAndWait(action))
            return;
        run(action);
    }
}

bool TBot::runAndWait(const BotAction& action) {
    for (const auto& part : m_parts) {
        // The callback defers runNext through a zero-delay timer, so a part that calls it at once
        // (for example on a refused upload) does not re-enter this loop while it is still running.
        if (part->runAndWait(action, [this] { QTimer::singleShot(0, this, &TBot::runNext); }))
            return true;
    }
    return false;
}

// What the script sent last must leave the writer's queue before the session is torn down (at most a few
// seconds, for a connection that no longer takes anything).
void TBot::finishWhenSent() {
    protocol::TVCRWriterThread* writer = m_tdm.writer();
    // With kDrainChecks 100 and kDrainCheckMs 50, the wait lasts at most about 5 seconds; with no
    // writer or an empty queue the bot finishes at once.
    if (writer && writer->queuedBytes() > 0 && m_drainChecks++ < kDrainChecks) {
        QTimer::singleShot(kDrainCheckMs, this, &TBot::finishWhenSent);
        return;
    }
    emit finished(0);
}

void TBot::run(const BotAction& action) {
    for (const auto& part : m_parts) {
        if (part->run(action))
            return;
    }
}

void TBot::checkConnection() {
    auto* check = new protocol::TConnectionCheck(m_tdm.connectionCheckTarget(), {}, this);
    // The check object deletes itself later from its own finished handler, and the script goes on
    // only after its table and advice are logged.
    connect(check, &protocol::TConnectionCheck::finished, this, [this, check] {
        for (const protocol::CheckAttempt& attempt : check->attempts())
            m_log << "check: " << protocol::attemptLine(attempt, check->target()) << Qt::endl;
        m_log << "check: Recommended: " << protocol::adviseConnection(check->target(), check->attempts()).text
              << Qt::endl;
        check->deleteLater();
        runNext();
    });
    check->start();
}

} // namespace bot
