#pragma once
// TBot: a session without windows, driven by a script. It creates the subsystems' cores on the hub through its
// parts (BotParts.h) and the voice channel with a WAV-file microphone, starts the script once the room entry has
// run its course, and runs one action after the other: waits, the connection check and quitting itself (they hold
// the script up or end it), everything else through the part whose verb it is. What it does and what the room says go
// to its log. Main thread only.

#include "bot/BotParts.h"
#include "bot/BotScript.h"

#include <QObject>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace platform {
class AudioBackend;
}
namespace protocol {
class TDM;
}

namespace bot {

class TBot : public QObject {
    Q_OBJECT
public:
    TBot(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> audio, std::vector<BotAction> script,
         QTextStream& log);
    ~TBot() override;

    /// The room entry has run its course (boards, history and the rest have arrived): the script starts.
    void entrySettled();
    /// Every part logs what its subsystem holds.
    void summarize();

signals:
    /// The script ran to "quit" (0), or the session ended without it (1).
    void finished(int exitCode);

private:
    void runNext();
    /// True when a part runs the action and the script waits for it to run its course.
    bool runAndWait(const BotAction& action);
    void run(const BotAction& action);
    /// Runs the connection check, logs its table and recommendation, and goes on with the script once it ends.
    void checkConnection();
    void finishWhenSent();

    protocol::TDM& m_tdm;
    std::vector<BotAction> m_script;
    std::size_t m_next = 0;
    static constexpr int kDrainCheckMs = 50;
    static constexpr int kDrainChecks = 100;
    int m_drainChecks = 0;
    bool m_inRoom = false;
    bool m_started = false;
    QTextStream& m_log;
    QTimer m_wait;
    std::vector<std::unique_ptr<TBotPart>> m_parts;
};

} // namespace bot
