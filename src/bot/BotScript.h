#pragma once
// The script language of aulora-bot: one action per line, blank lines and lines starting with '#' ignored.
//   wait MS            pause (0 .. 3 600 000 ms)
//   say TEXT           a public chat line
//   tell ID TEXT       a private chat line to the participant with that user id
//   note ID TEXT       a session note to that user id (0: everybody)
//   hand               raise the hand, or lower it again
//   speak              "Speak": take the microphone, or give it back
//   draw X,Y X,Y ...   a pencil stroke through these points of the board shown (board units)
//   check              the connection check of the bot's server: the table and the recommendation in the log
//   quit               leave the room and end
// The verbs are one table in BotScript.cpp; a subsystem's verbs are rows there, run by its part (BotParts.h).

#include <QList>
#include <QPoint>
#include <QString>

#include <vector>

namespace bot {

enum class BotActionKind { Wait, Say, Tell, Note, Hand, Speak, Draw, Check, Quit };

struct BotAction {
    BotActionKind kind = BotActionKind::Quit;
    int number = 0; ///< milliseconds for wait, the user id for tell and note
    QString text;
    QList<QPoint> points;
    bool operator==(const BotAction&) const = default;
};

struct BotScript {
    std::vector<BotAction> actions;
    QString error; ///< "line N: ..." for the first line that is not an action; empty when every line is
};

inline constexpr int kMaxWaitMs = 3'600'000;
inline constexpr int kMaxStrokePoints = 10'000;

BotScript parseBotScript(const QString& text);

} // namespace bot
