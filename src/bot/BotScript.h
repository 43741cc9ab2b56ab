#pragma once
// The script language of aulora-bot: one action per line, blank lines and lines starting with '#' ignored.
//   wait MS            pause (0 .. 3 600 000 ms)
//   say TEXT           a public chat line
//   tell ID TEXT       a private chat line to the participant with that user id
//   note ID TEXT       a session note to that user id (0: everybody)
//   hand               raise the hand, or lower it again
//   speak              "Speak": take the microphone, or give it back
//   ask                ask for a microphone (again: take the request back)
//   promote ID         make that participant a moderator (moderators only); demote ID: a participant again
//   notes on|off       let participants post session notes, or not (moderators only)
//   draw X,Y X,Y ...   a pencil stroke through these points of the board shown (board units)
//   draw TOOL COLOUR WIDTH X,Y X,Y ...
//                      pencil or highlight through the points; line, rect, ellipse, roundrect, fillrect,
//                      fillellipse or grid from the first point to the last. COLOUR: #RRGGBB or a name ("red")
//   draw text COLOUR SIZE X,Y TEXT
//   draw image X,Y FILE a picture file at its natural size
//   board new TITLE [W H]
//                      a new blank board, 1024 x 768 unless given
//   board show N       show board N to everybody
//   undo, redo         undo the bot's last own board action on the board shown, or redo what was undone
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
//   volume mic|speaker N   the microphone level or speaker volume, 0..65535
//   record start|pause|stop  the room server's session recorder (moderators)
//   quit               leave the room (once what it sent is on its way) and end
// The verbs are one table in BotScript.cpp; a subsystem's verbs are rows there, run by its part (BotParts.h).

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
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
    Undo,
    Redo,
    Check,
    Share,
    StopShare,
    Control,
    Click,
    Volume,
    Poll,
    Answer,
    BreakoutNew,
    Move,
    ReturnAll,
    Ask,
    Promote,
    Demote,
    Notes,
    Webcam,
    Watch,
    BoardNew,
    BoardShow,
    Record,
    Quality,
    Talkers,
    Quit
};

/// What "draw" draws with.
enum class BotTool { Pencil, Highlight, Line, Rect, Ellipse, RoundRect, FillRect, FillEllipse, Grid, Text, Image };

/// The words of "record", in the order of BotAction::number.
enum class BotRecordCommand { Start = 0, Pause = 1, Stop = 2 };

struct BotAction {
    BotActionKind kind = BotActionKind::Quit;
    /// Milliseconds for wait; the user id for tell, note, control, move, watch, promote and demote; the quality for
    /// share (-1: the stored one); the answer mask for poll, the answer for answer (0: none); 1 on / 0 off for
    /// webcam and notes; the board for "board show", the pen width or font size for draw; the level for volume;
    /// the word's place for record, quality (0 low, 1 normal, 2 high) and talkers (the limit - 1).
    int number = 0;
    /// The chat text, the poll's question, the board's title, the text of "draw text", the file of "draw image";
    /// also "desktop" or "area" for share, "give" or "take" for control, "mic" or "speaker" for volume.
    QString text;
    QList<QPoint> points; ///< also the area's corner and size for share, the pixel for click
    int room = 0;         ///< for move
    BotTool tool = BotTool::Pencil;
    /// 0x00BBGGRR.
    std::uint32_t colour = 0;
    /// A new board's size.
    QSize size;
    bool operator==(const BotAction&) const = default;
};

struct BotScript {
    std::vector<BotAction> actions;
    QString error; ///< "line N: ..." for the first line that is not an action; empty when every line is
};

inline constexpr int kMaxWaitMs = 3'600'000;
inline constexpr int kMaxStrokePoints = 10'000;
inline constexpr int kMaxLevel = 65535;
/// Widths and font sizes a script may ask for.
inline constexpr int kMaxDrawWidth = 100;
/// The side a new board may have, in either direction.
inline constexpr int kMaxBoardSide = 16384;

BotScript parseBotScript(const QString& text);

} // namespace bot
