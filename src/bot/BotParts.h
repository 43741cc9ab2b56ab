#pragma once
// The parts of aulora-bot, one per subsystem it drives. Each adds its core to the hub (no windows: a subsystem's
// core holds its whole state), logs what the room does in it, and runs the actions of its verbs. A subsystem that
// brings verbs adds its part in a file of its own, its rows in BotScript.cpp's verb table, and one line in TBot's
// constructor. Main thread only.

#include "bot/BotScript.h"

#include <QTextStream>

#include <functional>
#include <memory>

namespace platform {
class ScreenGrabber;
class AudioBackend;
} // namespace platform
namespace protocol {
class TDM;
}

namespace bot {

class TBotPart {
public:
    virtual ~TBotPart() = default;
    /// Runs the action when its verb is one of this part's; false when it is not.
    virtual bool run(const BotAction& action) = 0;
    /// An action the script waits for (it needs answers from the server first): runs it and calls done once it
    /// has run its course; false when its verb is not one of this part's.
    virtual bool runAndWait(const BotAction& /*action*/, const std::function<void()>& /*done*/) { return false; }
    /// Logs what the part's subsystem holds now (after a recording was played).
    virtual void summarize() {}
};

/// Participants: "hand", "speak", "ask", "promote", "demote"; logs the microphone switching on and off and the own
/// role's changes.
std::unique_ptr<TBotPart> makeBotParticipants(protocol::TDM& tdm, QTextStream& log);
/// Chat and notes: "say", "tell", "note", "notes"; logs every chat line received.
std::unique_ptr<TBotPart> makeBotChat(protocol::TDM& tdm, QTextStream& log);
/// Voice with a WAV-file microphone, and the levels: "volume"; answers remote audio control like the program and
/// logs each request it answered.
std::unique_ptr<TBotPart> makeBotAudio(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend,
                                       QTextStream& log);
/// Whiteboards, without any widget: "draw".
std::unique_ptr<TBotPart> makeBotBoards(protocol::TDM& tdm, QTextStream& log);
/// Screen sharing on the program's screen grabber: "share", "stopshare", "control", "click"; logs the frames it
/// applies as a viewer and the input it is sent as a sharer (never injected).
std::unique_ptr<TBotPart> makeBotSharing(protocol::TDM& tdm, QTextStream& log);
/// The bot's screen: a picture file, or (no file) a drawn desktop with a clock; null when the file is no picture.
std::shared_ptr<platform::ScreenGrabber> makeBotScreen(const QString& pictureFile);
/// Polls and breakout rooms: "poll", "answer", "breakout", "move", "return"; logs polls, answers and beeps.
std::unique_ptr<TBotPart> makeBotPolls(protocol::TDM& tdm, QTextStream& log);
/// The session recorder: "record start", "record pause", "record stop"; logs the recorder's answers. Nothing in
/// playback, where nothing is sent.
std::unique_ptr<TBotPart> makeBotRecording(protocol::TDM& tdm, QTextStream& log);
/// Webcam video: "webcam" broadcasts the camera of the camera layer (platform::cameraBackend()), "watch" pulls
/// and decodes a participant's stream and logs its rate and, for the test pattern, its PSNR once a second.
std::unique_ptr<TBotPart> makeBotVideo(protocol::TDM& tdm, QTextStream& log);

} // namespace bot
