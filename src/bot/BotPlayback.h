#pragma once
// TBotPlayer: aulora-bot --play. Plays a recording file or a recording link through the bot's subsystem cores as
// fast as they handle it (no pacing, no windows; a link is played while it arrives), then logs what it rebuilt:
// each part's summary (boards and their objects, chat lines) and the seconds of voice it played. Nothing is sent
// to any server. Main thread only.

#include "bot/Bot.h"

#include <QTimer>

#include <memory>

namespace platform {
class AudioBackend;
}
namespace recording {
class TRecordingSource;
class TSessionPlayer;
class TSessionURLReaderThread;
} // namespace recording

namespace bot {

class TBotPlayer : public QObject {
    Q_OBJECT
public:
    TBotPlayer(protocol::TDM& tdm, TBot& bot, std::shared_ptr<platform::AudioBackend> audio, QTextStream& log);
    ~TBotPlayer() override;

    /// Plays what the command line names (a recording file, or an AUR7URL:// link).
    void start();

signals:
    /// 0 once the whole recording played, 1 when it could not be played.
    void finished(int exitCode);

private:
    void open(const QString& fileName, bool streamed);
    void pump();
    void fail(const QString& why);

    protocol::TDM& m_tdm;
    TBot& m_bot;
    std::shared_ptr<platform::AudioBackend> m_audio;
    QTextStream& m_log;
    std::unique_ptr<recording::TSessionURLReaderThread> m_link;
    std::shared_ptr<recording::TRecordingSource> m_source;
    std::unique_ptr<recording::TSessionPlayer> m_player;
    QTimer m_tick;
};

} // namespace bot
