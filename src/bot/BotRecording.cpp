// The bot's recording part: the room server's session recorder, started, paused and stopped by script, with the
// recorder's answers in the log.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "recording/RecorderControl.h"

namespace bot {
namespace {

// Adds the recorder core to the hub and listens to the bridge's window messages. Only Recording
// messages are turned into notice text and logged.
class TBotRecording : public TBotPart {
public:
    TBotRecording(protocol::TDM& tdm, QTextStream& log)
        : m_recorder(tdm.addSubsystem<recording::TRecorderControl>(tdm)), m_log(log) {
        QObject::connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, &m_recorder,
                         [this](protocol::WM message, qintptr wParam, qintptr lParam) {
                             if (message != protocol::WM::Recording)
                                 return;
                             // wParam carries the notice kind and lParam its number; noticeText
                             // turns both into the line that is logged.
                             const QString text = recording::TRecorderControl::noticeText(
                                 static_cast<recording::TRecorderNotice>(wParam), static_cast<int>(lParam));
                             m_log << "recorder: " << text.simplified() << Qt::endl;
                         });
    }

    bool run(const BotAction& action) override {
        if (action.kind != BotActionKind::Record)
            return false;
        // The number is the place of the word after "record" in the verb table's
        // "start|pause|stop", cast to BotRecordCommand.
        switch (static_cast<BotRecordCommand>(action.number)) {
        case BotRecordCommand::Start:
            m_recorder.startRecording();
            break;
        case BotRecordCommand::Pause:
            m_recorder.pauseRecording();
            break;
        case BotRecordCommand::Stop:
            m_recorder.stopRecording();
            break;
        }
        // Every record action is claimed, even one whose number matches none of the cases.
        return true;
    }

private:
    recording::TRecorderControl& m_recorder;
    QTextStream& m_log;
};

} // namespace

std::unique_ptr<TBotPart> makeBotRecording(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotRecording>(tdm, log);
}

} // namespace bot
