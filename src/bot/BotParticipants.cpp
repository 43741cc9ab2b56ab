// The bot's participants part: the hand, the microphone and its request, and roles.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "session/Participants.h"

#include <utility>

namespace bot {
namespace {

class TBotParticipants : public TBotPart {
public:
    // The log is captured by reference, so the stream must outlive this part and its subsystem.
    TBotParticipants(protocol::TDM& tdm, QTextStream& log)
        : m_participants(tdm.addSubsystem<session::TParticipants>(tdm)) {
        QObject::connect(&m_participants, &session::TParticipants::speakActionChanged, &m_participants,
                         [this, &log](bool, bool on) {
                             // m_microphoneOn starts false and the exchange records each new
                             // state, so only real changes are logged and repeated signals with
                             // the same state are not.
                             if (std::exchange(m_microphoneOn, on) != on)
                                 log << (on ? "microphone on" : "microphone off") << Qt::endl;
                         });
        QObject::connect(&tdm, &protocol::TDM::ownRoleChanged, &m_participants, [&log](bool moderator) {
            log << (moderator ? "role: moderator" : "role: participant") << Qt::endl;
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
        case BotActionKind::Ask:
            // Asking for the microphone sends a MicrophoneRequest through the participants
            // subsystem, with the same first argument each time.
            m_participants.sendRequest(0, session::MicrophoneRequest);
            return true;
        case BotActionKind::Promote:
        case BotActionKind::Demote:
            // Promote and Demote share one call that differs only in the role value, 1000 or 0,
            // given to the participant in the action's number.
            m_participants.setRole(action.number, action.kind == BotActionKind::Promote ? 1000 : 0);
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
