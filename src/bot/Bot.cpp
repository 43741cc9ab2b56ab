#include "bot/Bot.h"

#include "audio/AudioSession.h"
#include "chat/ChatSession.h"
#include "protocol/TDM.h"
#include "session/Participants.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace bot {
namespace {

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TBot::TBot(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> audio, std::vector<BotAction> script,
           QTextStream& log)
    : m_tdm(tdm), m_script(std::move(script)), m_log(log), m_panel(std::make_unique<QWidget>()) {
    m_participants = &tdm.addSubsystem<session::TParticipants>(tdm);
    m_chat = &tdm.addSubsystem<chat::TChatSession>(tdm);
    tdm.addSubsystem<audio::TAudioSession>(tdm, std::move(audio));
    m_panel->resize(1280, 1024);
    auto boxes = std::make_unique<whiteboard::ui::TWhiteBoardBoxes>(m_panel.get());
    m_boxes = boxes.get();
    m_boxes->SetScale(false);
    m_boards = &tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm, std::move(boxes));
    m_panel->show();

    connect(&m_chat->chat().pages(), &chat::TChatPages::lineAdded, this, &TBot::logChatLine);
    connect(m_participants, &session::TParticipants::speakActionChanged, this, [this](bool, bool on) {
        if (std::exchange(m_microphoneOn, on) != on)
            m_log << (on ? "microphone on" : "microphone off") << Qt::endl;
    });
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

// Logs what the page gained since the last call: the label and the text of one line, on one log line.
void TBot::logChatLine(std::int32_t page) {
    QTextDocument* doc = m_chat->chat().pages().findPage(page);
    if (!doc)
        return;
    int& seen = m_chatSeen[page];
    const int end = doc->characterCount() - 1;
    if (seen > end) // the page was cleared
        seen = 0;
    QTextCursor c(doc);
    c.setPosition(seen);
    c.setPosition(end, QTextCursor::KeepAnchor);
    seen = end;
    // Emoticon pictures have no text to show.
    const QString line = c.selectedText().remove(QChar::ObjectReplacementCharacter).simplified();
    m_log << "chat " << page << ": " << line << Qt::endl;
}

void TBot::runNext() {
    while (m_next < m_script.size()) {
        const BotAction& action = m_script[m_next++];
        if (action.kind == BotActionKind::Wait) {
            m_wait.start(action.number);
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
    switch (action.kind) {
    case BotActionKind::Say:
        m_chat->chat().selectPublic();
        if (!m_chat->chat().sendChatText(action.text))
            m_log << "say: not sent" << Qt::endl;
        break;
    case BotActionKind::Tell:
        if (!m_chat->chat().selectPrivate(action.number) || !m_chat->chat().sendChatText(action.text))
            m_log << "tell: not sent to " << action.number << Qt::endl;
        break;
    case BotActionKind::Note:
        if (!m_chat->chat().sendNote(action.number, action.text))
            m_log << "note: not sent" << Qt::endl;
        break;
    case BotActionKind::Hand:
        m_participants->toggleMotion(session::TMotion::Hand);
        break;
    case BotActionKind::Speak:
        m_participants->toggleSpeak();
        break;
    case BotActionKind::Draw:
        draw(action.points);
        break;
    case BotActionKind::Wait:
    case BotActionKind::Quit:
        break;
    }
}

// Drawn with the mouse, as a user draws, so the board announces the stroke itself.
void TBot::draw(const QList<QPoint>& stroke) {
    whiteboard::ui::TActivePaintBox* box = m_boxes->Current();
    if (!box) {
        m_log << "draw: no board is shown" << Qt::endl;
        return;
    }
    if (!m_boards->mayWrite()) {
        m_log << "draw: no permission to write on the boards" << Qt::endl;
        return;
    }
    box->SetCurrentTool(whiteboard::TPaintObjectKind::pkPencil);
    box->SetMode(whiteboard::TMode::tmPaint);
    sendMouse(box, QEvent::MouseButtonPress, stroke.front(), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& p : stroke)
        sendMouse(box, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseButtonRelease, stroke.back(), Qt::LeftButton, Qt::NoButton);
}

} // namespace bot
