#pragma once
// TBot: a session without windows, driven by a script. It creates the participant, chat, voice and board
// subsystems on the hub, starts the script once the room entry has run its course, runs one action after the
// other, and writes what it does and what the room says (chat lines, messages) to its log. Main thread only.

#include "bot/BotScript.h"

#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

namespace platform {
class AudioBackend;
}
namespace protocol {
class TDM;
}
namespace session {
class TParticipants;
}
namespace chat {
class TChatSession;
}
namespace whiteboard {
class TXAuloraWhiteBoards;
namespace ui {
class TWhiteBoardBoxes;
}
} // namespace whiteboard

namespace bot {

class TBot : public QObject {
    Q_OBJECT
public:
    TBot(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> audio, std::vector<BotAction> script,
         QTextStream& log);
    ~TBot() override;

    /// The room entry has run its course (boards, history and the rest have arrived): the script starts.
    void entrySettled();

signals:
    /// The script ran to "quit" (0), or the session ended without it (1).
    void finished(int exitCode);

private:
    void logChatLine(std::int32_t page);
    void runNext();
    void run(const BotAction& action);
    void draw(const QList<QPoint>& stroke);

    protocol::TDM& m_tdm;
    std::vector<BotAction> m_script;
    std::map<std::int32_t, int> m_chatSeen; ///< characters of each chat page already logged
    std::size_t m_next = 0;
    bool m_inRoom = false;
    bool m_started = false;
    bool m_microphoneOn = false;
    QTextStream& m_log;
    QTimer m_wait;
    session::TParticipants* m_participants = nullptr;
    chat::TChatSession* m_chat = nullptr;
    whiteboard::TXAuloraWhiteBoards* m_boards = nullptr;
    whiteboard::ui::TWhiteBoardBoxes* m_boxes = nullptr;
    // The boards are widgets even here; they live on a panel that is never on a screen.
    std::unique_ptr<QWidget> m_panel;
};

} // namespace bot
