// The bot's chat part: public and private lines, session notes, and the chat lines it receives in its log.

#include "bot/BotParts.h"

#include "chat/ChatSession.h"
#include "protocol/TDM.h"

#include <QTextCursor>
#include <QTextDocument>

#include <map>

namespace bot {
namespace {

class TBotChat : public TBotPart {
public:
    TBotChat(protocol::TDM& tdm, QTextStream& log) : m_chat(tdm.addSubsystem<chat::TChatSession>(tdm)), m_log(log) {
        QObject::connect(&m_chat.chat().pages(), &chat::TChatPages::lineAdded, &m_chat.chat().pages(),
                         [this](std::int32_t page) { logChatLine(page); });
    }

    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Say:
            m_chat.chat().selectPublic();
            if (!m_chat.chat().sendChatText(action.text))
                m_log << "say: not sent" << Qt::endl;
            return true;
        case BotActionKind::Tell:
            if (!m_chat.chat().selectPrivate(action.number) || !m_chat.chat().sendChatText(action.text))
                m_log << "tell: not sent to " << action.number << Qt::endl;
            return true;
        case BotActionKind::Note:
            if (!m_chat.chat().sendNote(action.number, action.text))
                m_log << "note: not sent" << Qt::endl;
            return true;
        case BotActionKind::Notes:
            if (!m_chat.chat().isModerator())
                m_log << "notes: only moderators switch the session notes" << Qt::endl;
            m_chat.chat().setNotesDisabled(action.number == 0);
            return true;
        default:
            return false;
        }
    }

    // The lines a playback keeps per page.
    void summarize() override {
        std::map<std::int32_t, int> lines;
        for (const auto& line : m_chat.chat().pages().keptLines())
            ++lines[line->key];
        for (const auto& [key, count] : lines)
            m_log << "chat page " << key << ": " << count << " lines" << Qt::endl;
        m_log << "notes: " << m_chat.chat().notes().count() << Qt::endl;
    }

private:
    // Logs what the page gained since the last call: the label and the text of one line, on one log line.
    void logChatLine(std::int32_t page) {
        QTextDocument* doc = m_chat.chat().pages().findPage(page);
        if (!doc)
            return;
        int& seen = m_seen[page];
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

    chat::TChatSession& m_chat;
    QTextStream& m_log;
    std::map<std::int32_t, int> m_seen; ///< characters of each chat page already logged
};

} // namespace

std::unique_ptr<TBotPart> makeBotChat(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotChat>(tdm, log);
}

} // namespace bot
