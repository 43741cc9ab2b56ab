// The bot's participants part: the hand and the microphone.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "session/Participants.h"

#include <utility>

namespace bot {
namespace {

class TBotParticipants : public TBotPart {
public:
    TBotParticipants(protocol::TDM& tdm, QTextStream& log)
        : m_participants(tdm.addSubsystem<session::TParticipants>(tdm)) {
        QObject::connect(&m_participants, &session::TParticipants::speakActionChanged, &m_participants,
                         [this, &log](bool, bool on) {
                             if (std::exchange(m_microphoneOn, on) != on)
                                 log << (on ? "microphone on" : "microphone off") << Qt::endl;
                         });
    }

    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Hand:
            m_participants.toggleMotion(session::TMotion::Hand);
            return true;
        case BotActionKind::Speak:
            m_participants.toggleSpeak();
            return true;
        default:
            return false;
        }
    }

private:
    session::TParticipants& m_participants;
    bool m_microphoneOn = false;
};

} // namespace

std::unique_ptr<TBotPart> makeBotParticipants(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotParticipants>(tdm, log);
}

} // namespace bot
