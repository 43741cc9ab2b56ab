/*
 * Parses a bot script into a list of BotActions, one per line. parseBotScript trims each line,
 * skips blank lines and lines starting with '#', and hands the rest to parseLine, which looks up
 * the first word in kVerbs. readArgs then fills the action's fields according to the verb's
 * BotArgs kind, with helpers for drawing, boards, sharing and the poll verbs. The first line that
 * fails stops parsing; the result then holds no actions and an error naming the line and what the
 * verb needs.
 */
#include "bot/BotScript.h"

#include "polls/AnswerTable.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace bot {
namespace {

/// What follows a verb on its line.
enum class BotArgs {
    // Nothing may follow the verb.
    None,
    // The rest of the line, kept as written, must not be empty.
    Text,
    // Exactly one user id, from 1.
    User,
    // A user id from 0, then the rest of the line as text.
    UserAndText,
    // One number from 0 to kMaxWaitMs.
    Milliseconds,
    // Either points, or a tool with its colour, width and place (see readDrawing).
    Drawing,
    // "new" with a title and an optional size, or "show" and a board number.
    Board,
    // Exactly "on" (1) or "off" (0).
    OnOff,
    // "desktop" or "area X Y W H", each with an optional quality from 0 to 3.
    Share,
    // "give" or "take" and a user id from 1.
    Control,
    // X and Y from 0 to 32767.
    Pixel,
    // A question and answers separated by ';'.
    Poll,
    // An answer number from 1 to kAnswerCount, or "none" for 0.
    Answer,
    // One of the words in the verb's word field.
    Word,
    // A user id and a room number, both from 1.
    UserAndRoom,
    // "mic" or "speaker" and a level from 0 to kMaxLevel.
    DeviceAndLevel
};

// One row of the verb table: the word that starts a line, the action kind it makes, and how the
// words after it are read.
struct BotVerb {
    const char* name;
    BotActionKind kind;
    BotArgs args;
    /// For BotArgs::Word: the words that may follow, separated by '|'; the action's number is the place of the one
    /// given.
    const char* word = nullptr;
};

// Every verb of the language. A subsystem that brings verbs adds its rows here and runs them in its part.
constexpr BotVerb kVerbs[] = {
    {"wait", BotActionKind::Wait, BotArgs::Milliseconds},
    {"quit", BotActionKind::Quit, BotArgs::None},
    {"say", BotActionKind::Say, BotArgs::Text},
    {"tell", BotActionKind::Tell, BotArgs::UserAndText},
    {"note", BotActionKind::Note, BotArgs::UserAndText},
    {"hand", BotActionKind::Hand, BotArgs::None},
    {"speak", BotActionKind::Speak, BotArgs::None},
    {"draw", BotActionKind::Draw, BotArgs::Drawing},
    {"undo", BotActionKind::Undo, BotArgs::None},
    {"redo", BotActionKind::Redo, BotArgs::None},
    {"poll", BotActionKind::Poll, BotArgs::Poll},
    {"answer", BotActionKind::Answer, BotArgs::Answer},
    {"breakout", BotActionKind::BreakoutNew, BotArgs::Word, "new"},
    {"move", BotActionKind::Move, BotArgs::UserAndRoom},
    {"return", BotActionKind::ReturnAll, BotArgs::Word, "all"},
    {"check", BotActionKind::Check, BotArgs::None},
    {"ask", BotActionKind::Ask, BotArgs::None},
    {"promote", BotActionKind::Promote, BotArgs::User},
    {"demote", BotActionKind::Demote, BotArgs::User},
    {"notes", BotActionKind::Notes, BotArgs::OnOff},
    {"share", BotActionKind::Share, BotArgs::Share},
    {"stopshare", BotActionKind::StopShare, BotArgs::None},
    {"control", BotActionKind::Control, BotArgs::Control},
    {"click", BotActionKind::Click, BotArgs::Pixel},
    {"webcam", BotActionKind::Webcam, BotArgs::OnOff},
    {"watch", BotActionKind::Watch, BotArgs::User},
    {"volume", BotActionKind::Volume, BotArgs::DeviceAndLevel},
    {"board", BotActionKind::BoardNew, BotArgs::Board},
    {"record", BotActionKind::Record, BotArgs::Word, "start|pause|stop"},
    {"quality", BotActionKind::Quality, BotArgs::Word, "low|normal|high"},
    {"talkers", BotActionKind::Talkers, BotArgs::Word, "1|2|3|4|5"},
};

// Maps the first word after "draw" to its tool; readDrawing takes the first exact, case-sensitive
// match.
struct ToolName {
    const char* name;
    BotTool tool;
};

constexpr ToolName kTools[] = {
    {"pencil", BotTool::Pencil},     {"highlight", BotTool::Highlight},
    {"line", BotTool::Line},         {"rect", BotTool::Rect},
    {"ellipse", BotTool::Ellipse},   {"roundrect", BotTool::RoundRect},
    {"fillrect", BotTool::FillRect}, {"fillellipse", BotTool::FillEllipse},
    {"grid", BotTool::Grid},         {"text", BotTool::Text},
    {"image", BotTool::Image},
};

// Built once, on first use, and shared by every caller; it splits on runs of whitespace.
const QRegularExpression& blanks() {
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Accepts only a whole decimal integer within [low, high]; for example, with 1 to 10, "12", "3x"
// and an empty word all fail.
std::optional<int> number(const QString& word, int low, int high) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// "#RRGGBB" or a colour name, as 0x00BBGGRR.
std::optional<std::uint32_t> colour(const QString& word) {
    // QColor accepts a name such as "red" as well as "#RRGGBB"; for example, "#102030" gives
    // 0x00302010.
    const QColor c(word);
    if (!c.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Each word must be exactly X,Y, both within the 16-bit signed range; one bad word fails the whole
// list, so "1,2 3" fails on "3". An empty word list gives an empty list.
std::optional<QList<QPoint>> points(const QStringList& words) {
    QList<QPoint> result;
    for (const QString& word : words) {
        const QStringList xy = word.split(u',');
        const auto x = xy.size() == 2 ? number(xy[0], -32768, 32767) : std::nullopt;
        const auto y = xy.size() == 2 ? number(xy[1], -32768, 32767) : std::nullopt;
        if (!x || !y)
            return std::nullopt;
        result << QPoint(*x, *y);
    }
    return result;
}

// "desktop [Q]" or "area X Y W H [Q]".
std::optional<BotAction> shareArgs(BotAction action, const QStringList& args) {
    const bool area = !args.isEmpty() && args[0] == u"area";
    if (args.isEmpty() || (!area && args[0] != u"desktop"))
        return std::nullopt;
    // fixed counts the words before the optional quality: "desktop" alone, or "area" and its four
    // numbers.
    const qsizetype fixed = area ? 5 : 1;
    if (args.size() != fixed && args.size() != fixed + 1)
        return std::nullopt;
    action.text = args[0];
    // -1 means no quality was given.
    action.number = -1;
    if (args.size() == fixed + 1) {
        const auto quality = number(args[fixed], 0, 3);
        if (!quality)
            return std::nullopt;
        action.number = *quality;
    }
    if (area) {
        std::optional<int> v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = number(args[i + 1], i < 2 ? 0 : 1, 32767);
        if (!v[0] || !v[1] || !v[2] || !v[3])
            return std::nullopt;
        // The second point holds the width and height, not a corner.
        action.points = {QPoint(*v[0], *v[1]), QPoint(*v[2], *v[3])};
    }
    return action;
}

// "QUESTION ; ANSWER ; ANSWER...": the answers are texts of the answer table; the mask goes into number.
bool readPoll(const QString& rest, BotAction& action, QString& error) {
    const QStringList parts = rest.split(u';');
    std::vector<int> answers;
    // Each part after the first is looked up in the answer table, where 0 means no match, so one
    // unknown answer fails the line before the question is checked.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const int index = polls::answerIndex(parts[i]);
        if (index == 0) {
            error = QStringLiteral("\"poll\": \"%1\" is not an answer").arg(parts[i].trimmed());
            return false;
        }
        answers.push_back(index);
    }
    if (parts[0].trimmed().isEmpty() || answers.empty()) {
        error = QStringLiteral("\"poll\" needs a question and answers, separated by ;");
        return false;
    }
    action.text = parts[0].trimmed();
    // The answer indexes are combined into one mask by answerMask and stored as the action's
    // number.
    action.number = polls::answerMask(answers);
    return true;
}

// The arguments of the verbs of polls, breakout rooms and the recorder; false with the error text when they do not fit.
bool readPollArgs(const BotVerb& verb, const QString& rest, const QStringList& args, BotAction& action,
                  QString& error) {
    const QString name = QLatin1String(verb.name);
    switch (verb.args) {
    case BotArgs::Poll:
        return readPoll(rest, action, error);
    case BotArgs::Answer: {
        // Any number of words other than one fails; "none" gives 0, for not answering.
        const auto n = args.size() != 1     ? std::nullopt
                       : args[0] == u"none" ? std::optional(0)
                                            : number(args[0], 1, polls::kAnswerCount);
        if (!n)
            error = QStringLiteral("\"%1\" needs an answer from 1 to %2, or none").arg(name).arg(polls::kAnswerCount);
        action.number = n.value_or(0);
        return n.has_value();
    }
    case BotArgs::Word: {
        const QStringList words = QString::fromLatin1(verb.word).split(u'|');
        // The whole rest must equal one listed word, case included; "record pause" gives 1, while
        // "record Pause" fails with the list of words.
        const qsizetype at = words.indexOf(rest);
        if (at < 0)
            error = QStringLiteral("\"%1\" needs \"%2\" after it").arg(name, words.join(QStringLiteral("\" or \"")));
        // On failure -1 is stored here, but the false result makes readArgs drop the action.
        action.number = static_cast<int>(at);
        return at >= 0;
    }
    default: {
        // UserAndRoom: exactly two numbers, the user id first, then the room.
        const auto user = args.size() == 2 ? number(args[0], 1, INT32_MAX) : std::nullopt;
        const auto room = args.size() == 2 ? number(args[1], 1, INT32_MAX) : std::nullopt;
        if (!user || !room) {
            error = QStringLiteral("\"%1\" needs a user id and a room number").arg(name);
            return false;
        }
        action.number = *user;
        action.room = *room;
        return true;
    }
    }
}

// "draw": plain points are a pencil stroke; otherwise a tool, its colour, a width (a size for text) and where.
std::optional<BotAction> readDrawing(const QString& rest, BotAction action, QString& error) {
    const QStringList args = rest.split(blanks(), Qt::SkipEmptyParts);
    // At most kMaxStrokePoints words are parsed, and the list is kept only when its length is
    // within [least, most]; the size test comes first, so an overlong list is never parsed.
    const auto stroke = [&](const QStringList& words, int least, int most) {
        const auto p = words.size() <= kMaxStrokePoints ? points(words) : std::nullopt;
        return p && p->size() >= least && p->size() <= most ? p : std::nullopt;
    };
    // A first word with a comma means the line is only points: a stroke that leaves the tool as
    // the action was made.
    if (!args.isEmpty() && args.front().contains(u',')) {
        if (const auto p = stroke(args, 1, kMaxStrokePoints)) {
            action.points = *p;
            return action;
        }
        error = QStringLiteral("\"draw\" needs 1 to %1 points written X,Y").arg(kMaxStrokePoints);
        return std::nullopt;
    }
    const auto tool = std::find_if(std::begin(kTools), std::end(kTools), [&](const ToolName& t) {
        return !args.isEmpty() && args.front() == QLatin1String(t.name);
    });
    if (tool == std::end(kTools)) {
        error = QStringLiteral("\"draw\" needs points, or a tool: pencil, highlight, line, rect, ellipse, roundrect, "
                               "fillrect, fillellipse, grid, text or image");
        return std::nullopt;
    }
    action.tool = tool->tool;
    const QString name = QLatin1String(tool->name);
    if (action.tool == BotTool::Image) {
        // "draw image X,Y FILE": the file is everything from the third word on, so it may contain
        // blanks.
        const auto at = args.size() >= 3 ? stroke(args.mid(1, 1), 1, 1) : std::nullopt;
        if (!at) {
            error = QStringLiteral("\"draw image\" needs a point X,Y and a file");
            return std::nullopt;
        }
        action.points = *at;
        action.text = rest.section(blanks(), 2).trimmed();
        return action;
    }
    // Every other tool needs at least four words; for example, "draw line red 3 0,0 10,10" gives
    // colour 0x0000FF, width 3 and two points.
    const auto c = args.size() >= 4 ? colour(args[1]) : std::nullopt;
    const auto width = args.size() >= 4 ? number(args[2], 1, kMaxDrawWidth) : std::nullopt;
    const bool freehand = action.tool == BotTool::Pencil || action.tool == BotTool::Highlight;
    const bool text = action.tool == BotTool::Text;
    // Text takes exactly one point; pencil and highlight take 1 to kMaxStrokePoints points; every
    // other tool takes exactly two.
    const auto where = c && width ? (text ? stroke(args.mid(3, 1), 1, 1)
                                          : stroke(args.mid(3), freehand ? 1 : 2, freehand ? kMaxStrokePoints : 2))
                                  : std::nullopt;
    // The text is everything from the fifth word on, with its inner blanks kept.
    action.text = text ? rest.section(blanks(), 4).trimmed() : QString();
    if (!where || (text && action.text.isEmpty())) {
        error = text ? QStringLiteral("\"draw text\" needs a colour, a size from 1 to %1, a point X,Y and a text")
                           .arg(kMaxDrawWidth)
                     : QStringLiteral("\"draw %1\" needs a colour, a width from 1 to %2 and %3")
                           .arg(name)
                           .arg(kMaxDrawWidth)
                           .arg(freehand ? QStringLiteral("points X,Y") : QStringLiteral("two points X,Y"));
        return std::nullopt;
    }
    action.colour = *c;
    action.number = *width;
    action.points = *where;
    return action;
}

// "board new TITLE [W H]" and "board show N".
std::optional<BotAction> readBoard(const QStringList& args, const QString& rest, BotAction action, QString& error) {
    // A "show" with a number that does not parse falls through to the error text.
    if (args.size() == 2 && args[0] == QLatin1String("show")) {
        if (const auto n = number(args[1], 1, INT32_MAX)) {
            action.kind = BotActionKind::BoardShow;
            action.number = *n;
            return action;
        }
    } else if (args.size() >= 2 && args[0] == QLatin1String("new")) {
        const int n = static_cast<int>(args.size());
        // The last two words become the size only with at least four words and both numbers in
        // range: "board new Plan 800 600" gives title "Plan" at 800x600, while "board new 800 600"
        // gives title "800 600" at the default 1024x768.
        const auto w = n >= 4 ? number(args[n - 2], 1, kMaxBoardSide) : std::nullopt;
        const auto h = n >= 4 ? number(args[n - 1], 1, kMaxBoardSide) : std::nullopt;
        const bool sized = w && h;
        action.size = sized ? QSize(*w, *h) : QSize(1024, 768);
        action.text = rest.section(blanks(), 1, sized ? -3 : -1).trimmed();
        return action;
    }
    error = QStringLiteral("\"board\" needs \"new\" and a title (and a width and height from 1 to %1), or \"show\" "
                           "and a board number")
                .arg(kMaxBoardSide);
    return std::nullopt;
}

// The arguments of a verb into its action, or the text that says what the verb needs.
std::optional<BotAction> readArgs(const BotVerb& verb, const QString& rest, QString& error) {
    // args holds the words for counted arguments; rest is kept whole for verbs that end in free
    // text.
    const QStringList args = rest.split(blanks(), Qt::SkipEmptyParts);
    const QString name = QLatin1String(verb.name);
    BotAction action{verb.kind};
    switch (verb.args) {
    case BotArgs::None:
        if (rest.isEmpty())
            return action;
        error = QStringLiteral("\"%1\" takes nothing after it").arg(name);
        return std::nullopt;
    case BotArgs::Text:
        // The text is taken as written, inner blanks included.
        action.text = rest;
        if (!rest.isEmpty())
            return action;
        error = QStringLiteral("\"%1\" needs a text").arg(name);
        return std::nullopt;
    case BotArgs::User: {
        const auto id = args.size() == 1 ? number(args[0], 1, INT32_MAX) : std::nullopt;
        if (!id) {
            error = QStringLiteral("\"%1\" needs a user id").arg(name);
            return std::nullopt;
        }
        action.number = *id;
        return action;
    }
    case BotArgs::OnOff:
        if (rest == u"on" || rest == u"off") {
            action.number = rest == u"on" ? 1 : 0;
            return action;
        }
        error = QStringLiteral("\"%1\" needs on or off").arg(name);
        return std::nullopt;
    case BotArgs::UserAndText: {
        // Unlike the other user verbs, id 0 is accepted here; requiring two words keeps the text
        // from being empty.
        const auto id = args.size() >= 2 ? number(args[0], 0, INT32_MAX) : std::nullopt;
        if (!id) {
            error = QStringLiteral("\"%1\" needs a user id and a text").arg(name);
            return std::nullopt;
        }
        action.number = *id;
        action.text = rest.section(blanks(), 1).trimmed();
        return action;
    }
    case BotArgs::Milliseconds: {
        const auto ms = args.size() == 1 ? number(args[0], 0, kMaxWaitMs) : std::nullopt;
        if (!ms) {
            error = QStringLiteral("\"%1\" needs milliseconds from 0 to %2").arg(name).arg(kMaxWaitMs);
            return std::nullopt;
        }
        action.number = *ms;
        return action;
    }
    case BotArgs::Share:
        // shareArgs works on a copy of the action, so a failed parse leaves nothing half-filled.
        if (auto share = shareArgs(action, args))
            return share;
        error = QStringLiteral("\"%1\" needs \"desktop [QUALITY]\" or \"area X Y W H [QUALITY]\", quality 0 to 3")
                    .arg(name);
        return std::nullopt;
    case BotArgs::Control: {
        const auto id = args.size() == 2 && (args[0] == u"give" || args[0] == u"take") ? number(args[1], 1, INT32_MAX)
                                                                                       : std::nullopt;
        if (!id) {
            error = QStringLiteral("\"%1\" needs \"give\" or \"take\" and a user id").arg(name);
            return std::nullopt;
        }
        // The text keeps "give" or "take" for the sharing part to tell them apart.
        action.text = args[0];
        action.number = *id;
        return action;
    }
    case BotArgs::Pixel: {
        const auto x = args.size() == 2 ? number(args[0], 0, 32767) : std::nullopt;
        const auto y = args.size() == 2 ? number(args[1], 0, 32767) : std::nullopt;
        if (!x || !y) {
            error = QStringLiteral("\"%1\" needs a pixel X Y").arg(name);
            return std::nullopt;
        }
        action.points = {QPoint(*x, *y)};
        return action;
    }
    case BotArgs::Drawing:
        return readDrawing(rest, action, error);
    case BotArgs::Board:
        return readBoard(args, rest, action, error);
    case BotArgs::Poll:
    case BotArgs::Answer:
    case BotArgs::Word:
    case BotArgs::UserAndRoom:
        // All four kinds go to readPollArgs, which fills the action in place and reports success.
        return readPollArgs(verb, rest, args, action, error) ? std::optional(action) : std::nullopt;
    case BotArgs::DeviceAndLevel: {
        const bool device = args.size() == 2 && (args[0] == u"mic" || args[0] == u"speaker");
        const auto level = device ? number(args[1], 0, kMaxLevel) : std::nullopt;
        if (!level) {
            error = QStringLiteral("\"%1\" needs mic or speaker and a level from 0 to %2").arg(name).arg(kMaxLevel);
            return std::nullopt;
        }
        action.text = args[0];
        action.number = *level;
        return action;
    }
    }
    // Reached only when verb.args holds a value outside the enum.
    return std::nullopt;
}

// One line without its comment marker; the error text when it is not an action.
std::optional<BotAction> parseLine(const QString& line, QString& error) {
    // The verb is the first word, compared case-sensitively against each row in turn, so "Say" is
    // unknown; the trimmed rest goes to readArgs.
    const QString verb = line.section(blanks(), 0, 0);
    for (const BotVerb& v : kVerbs) {
        if (verb == QLatin1String(v.name))
            return readArgs(v, line.section(blanks(), 1).trimmed(), error);
    }
    error = QStringLiteral("unknown action \"%1\"").arg(verb);
    return std::nullopt;
}

} // namespace

BotScript parseBotScript(const QString& text) {
    BotScript script;
    // Split on '\n' only; a '\r' left at a line's end is removed by trimmed.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // '#' starts a comment only as a line's first character after leading blanks; elsewhere it
        // belongs to the action's text.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString error;
        const auto action = parseLine(line, error);
        if (!action) {
            // One bad line drops every action parsed before it, so a script is either taken whole
            // or not at all; lines are counted from 1, including blank and comment lines.
            script.actions.clear();
            script.error = QStringLiteral("line %1: %2").arg(i + 1).arg(error);
            return script;
        }
        script.actions.push_back(*action);
    }
    return script;
}

} // namespace bot
