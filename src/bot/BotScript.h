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
//   share desktop [Q]  share the bot's screen at quality level Q (0..3; the stored level when left out)
//   share area X Y W H [Q]  share that part of the bot's screen
//   stopshare          end the own share
//   control give|take ID    give the participant with that user id control of the own share, or take it back
//   click X Y          as the participant in control: a left click at that pixel of the shared picture
//   poll Q ; A ; A...  a poll to everybody (moderators): the question, then the answers it offers
//   answer N|none      how the next polls are answered: with answer N (1..26), or not at all
//   breakout new       a new breakout room (moderators)
//   move UID ROOM      tells that participant to move into that room (moderators)
//   return all         every participant of every breakout room back to the main room (moderators)
//   webcam on|off      broadcast the bot's camera (the test pattern, or the --video file), or stop
//   watch ID           watch that participant's camera, logging frames per second and the pattern's PSNR
//   upload FILE [TEXT] FILE (no blanks in it) into the room's file library, with TEXT as its comment
//   push NAME          the library file NAME to everybody, who are asked to open it (library rights)
//   present NAME PAGE  page PAGE of the presentation NAME on everybody's boards (board permission)
//   accept on|off      whether pushed files are downloaded and acknowledged (off at first)
//   quit               leave the room (once what it sent is on its way) and end
// The verbs are one table in BotScript.cpp; a subsystem's verbs are rows there, run by its part (BotParts.h).

#include <QList>
#include <QPoint>
#include <QString>

#include <vector>

namespace bot {

enum class BotActionKind {
    Wait,
    Say,
    Tell,
    Note,
    Hand,
    Speak,
    Draw,
    Check,
    Share,
    StopShare,
    Control,
    Click,
    Poll,
    Answer,
    BreakoutNew,
    Move,
    ReturnAll,
    Webcam,
    Watch,
    Upload,
    Push,
    Present,
    Accept,
    Quit
};

struct BotAction {
    BotActionKind kind = BotActionKind::Quit;
    /// Milliseconds for wait; the user id for tell, note, control, move and watch; the quality for share (-1: the
    /// stored one); the answer mask for poll, the answer for answer (0: none); 1 on / 0 off for webcam and accept;
    /// the page for present.
    int number = 0;
    /// The text of say, tell and note; the question of poll; "desktop" or "area" for share, "give" or "take" for
    /// control; the file of upload; the item of push and present.
    QString text;
    QList<QPoint> points; ///< also the area's corner and size for share, the pixel for click
    int room = 0;         ///< for move
    QString comment;      ///< for upload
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
