#include "bot/Bot.h"

#include "audio/AudioSession.h"
#include "protocol/TDM.h"

namespace bot {

TBot::TBot(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> audio, std::vector<BotAction> script,
           QTextStream& log)
    : m_tdm(tdm), m_script(std::move(script)), m_log(log) {
    m_parts.push_back(makeBotParticipants(tdm, log));
    m_parts.push_back(makeBotChat(tdm, log));
    // The voice channel has no verb of its own: "speak" switches the microphone through the participants.
    tdm.addSubsystem<audio::TAudioSession>(tdm, std::move(audio));
    m_parts.push_back(makeBotBoards(tdm, log));
    m_parts.push_back(makeBotSharing(tdm, log));

    connect(&tdm, &protocol::TDM::sessionStarted, this, [this] {
        m_log << "in room " << m_tdm.ownRoom() << " as user " << m_tdm.ownUserId() << Qt::endl;
        m_inRoom = true;
    });
    connect(&tdm, &protocol::TDM::closeRequested, this, [this](bool) { emit finished(1); });
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &TBot::runNext);
}

TBot::~TBot() = default;

void TBot::entrySettled() {
    if (m_inRoom && !std::exchange(m_started, true))
        runNext();
}

void TBot::runNext() {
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
            emit finished(0);
            return;
        }
        run(action);
    }
}

void TBot::run(const BotAction& action) {
    for (const auto& part : m_parts) {
        if (part->run(action))
            return;
    }
}

void TBot::checkConnection() {
    auto* check = new protocol::TConnectionCheck(m_tdm.connectionCheckTarget(), {}, this);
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
