/*
 * Checks parseBotScript, which turns a bot script's text into a BotScript holding either a list of
 * BotAction values or an error message. One test reads every kind of line and pins the exact
 * fields each produces, including defaults, colour encoding and words turned into numbers. Another
 * feeds one bad line at a time and expects the bad line's number and message with no actions at
 * all. The last two cover poll and breakout lines and the bound on points in one stroke. Actions
 * are compared as whole vectors, so every field set in an expectation takes part in the check.
 */
#include "bot/BotScript.h"

#include <gtest/gtest.h>

using namespace bot;
using K = BotActionKind;

// Every kind of line appears once, with spacing chosen to show the rules. Blank lines and lines
// starting with # are skipped. A line is trimmed at both ends and a trailing \r is dropped. The
// text after say, tell, note and draw text keeps its inner spaces, and the last line needs no
// newline.
TEST(BotScript, ReadsEveryActionAndSkipsBlanksAndComments) {
    // share area keeps X Y as the first point and W H as the second, with the quality in number.
    // draw image keeps the rest of the line, spaces included, as the file name. note accepts user
    // 0, unlike promote, demote and watch.
    const BotScript s = parseBotScript(QStringLiteral("# greet, then draw\n"
                                                      "\n"
                                                      "  wait 250  \n"
                                                      "say  Hello   everyone :)\n"
                                                      "tell 7 only  you\r\n"
                                                      "note 0 for all\n"
                                                      "hand\n"
                                                      "speak\n"
                                                      "draw 10,20 -5,300\n"
                                                      "undo\n"
                                                      "redo\n"
                                                      "check\n"
                                                      "ask\n"
                                                      "promote 12\n"
                                                      "demote 12\n"
                                                      "notes off\n"
                                                      "notes on\n"
                                                      "share desktop\n"
                                                      "share area 10 20 300 200 2\n"
                                                      "control give 4\n"
                                                      "click 640 512\n"
                                                      "stopshare\n"
                                                      "webcam on\n"
                                                      "watch 12\n"
                                                      "webcam off\n"
                                                      "draw highlight #FFFF00 15 40,300 400,310 500,290\n"
                                                      "draw fillellipse red 2 300,50 400,150\n"
                                                      "draw text blue 18 60,200 Chapter 2:  fractions\n"
                                                      "draw image 5,6 /tmp/a picture.png\n"
                                                      "board new Week 3 exercises 800 600\n"
                                                      "board new Notes\n"
                                                      "board show 2\n"
                                                      "volume speaker 65535\n"
                                                      "volume mic 0\n"
                                                      "record start\n"
                                                      "record pause\n"
                                                      "record stop\n"
                                                      "quality high\n"
                                                      "talkers 3\n"
                                                      "quit"));
    ASSERT_EQ(s.error, "");
    // Fields go in the order kind, number, text, points, room, tool, colour, size. Colours are
    // stored with red in the low byte: #FFFF00 becomes 0x00FFFF, red becomes 0x0000FF and blue
    // 0xFF0000. A plain draw line gets width 0 and the tool's default, share desktop without a
    // quality gets -1, and board new without a size gets 1024x768.
    const std::vector<BotAction> expected{
        {K::Wait, 250},
        {K::Say, 0, QStringLiteral("Hello   everyone :)")},
        {K::Tell, 7, QStringLiteral("only  you")},
        {K::Note, 0, QStringLiteral("for all")},
        {K::Hand},
        {K::Speak},
        {K::Draw, 0, {}, {QPoint(10, 20), QPoint(-5, 300)}},
        {K::Undo},
        {K::Redo},
        {K::Check},
        {K::Ask},
        {K::Promote, 12},
        {K::Demote, 12},
        {K::Notes, 0},
        {K::Notes, 1},
        {K::Share, -1, QStringLiteral("desktop")},
        {K::Share, 2, QStringLiteral("area"), {QPoint(10, 20), QPoint(300, 200)}},
        {K::Control, 4, QStringLiteral("give")},
        {K::Click, 0, {}, {QPoint(640, 512)}},
        {K::StopShare},
        {K::Webcam, 1},
        {K::Watch, 12},
        {K::Webcam, 0},
        {K::Draw, 15, {}, {{40, 300}, {400, 310}, {500, 290}}, 0, BotTool::Highlight, 0x00FFFF},
        {K::Draw, 2, {}, {{300, 50}, {400, 150}}, 0, BotTool::FillEllipse, 0x0000FF},
        {K::Draw, 18, QStringLiteral("Chapter 2:  fractions"), {{60, 200}}, 0, BotTool::Text, 0xFF0000},
        {K::Draw, 0, QStringLiteral("/tmp/a picture.png"), {{5, 6}}, 0, BotTool::Image},
        {K::BoardNew, 0, QStringLiteral("Week 3 exercises"), {}, 0, BotTool::Pencil, 0, QSize(800, 600)},
        {K::BoardNew, 0, QStringLiteral("Notes"), {}, 0, BotTool::Pencil, 0, QSize(1024, 768)},
        {K::BoardShow, 2},
        {K::Volume, 65535, QStringLiteral("speaker")},
        {K::Volume, 0, QStringLiteral("mic")},
        {K::Record, 0},
        {K::Record, 1},
        {K::Record, 2},
        {K::Quality, 2},
        {K::Talkers, 2},
        {K::Quit}};
    // Comparing whole vectors also checks how words become numbers. notes and webcam give 0 for
    // off and 1 for on, and record start, pause and stop give 0, 1 and 2. quality high gives 2,
    // and talkers 3 is stored as 2, one below the count written.
    EXPECT_EQ(s.actions, expected);
}

TEST(BotScript, NamesTheFirstBadLineAndRunsNothing) {
    // The ranges checked are: wait 0 to 3600000 ms; widths and text sizes 1 to 100; volume 0 to
    // 65535; share quality 0 to 3; answers 1 to 26; talkers 1 to 5. A coordinate of 40000 is
    // refused, and user ids for promote, demote and watch must be above 0. Extra words after a
    // complete action are an error too, as with hand now or watch 3 4.
    const std::pair<const char*, const char*> cases[] = {
        {"wait", "line 2: \"wait\" needs milliseconds from 0 to 3600000"},
        {"wait -1", "line 2: \"wait\" needs milliseconds from 0 to 3600000"},
        {"wait 3600001", "line 2: \"wait\" needs milliseconds from 0 to 3600000"},
        {"wait 5 6", "line 2: \"wait\" needs milliseconds from 0 to 3600000"},
        {"say", "line 2: \"say\" needs a text"},
        {"tell x hi", "line 2: \"tell\" needs a user id and a text"},
        {"tell 5", "line 2: \"tell\" needs a user id and a text"},
        {"note -1 hi", "line 2: \"note\" needs a user id and a text"},
        {"draw", "line 2: \"draw\" needs points, or a tool: pencil, highlight, line, rect, ellipse, roundrect, "
                 "fillrect, fillellipse, grid, text or image"},
        {"draw spray red 3 1,1", "line 2: \"draw\" needs points, or a tool: pencil, highlight, line, rect, ellipse, "
                                 "roundrect, fillrect, fillellipse, grid, text or image"},
        {"draw rect red 3 1,1", "line 2: \"draw rect\" needs a colour, a width from 1 to 100 and two points X,Y"},
        {"draw line nocolour 3 1,1 2,2",
         "line 2: \"draw line\" needs a colour, a width from 1 to 100 and two points X,Y"},
        {"draw pencil red 0 1,1", "line 2: \"draw pencil\" needs a colour, a width from 1 to 100 and points X,Y"},
        {"draw text red 12 1,1", "line 2: \"draw text\" needs a colour, a size from 1 to 100, a point X,Y and a text"},
        {"draw image 1,1", "line 2: \"draw image\" needs a point X,Y and a file"},
        {"board", "line 2: \"board\" needs \"new\" and a title (and a width and height from 1 to 16384), or \"show\" "
                  "and a board number"},
        {"board show 0", "line 2: \"board\" needs \"new\" and a title (and a width and height from 1 to 16384), or "
                         "\"show\" and a board number"},
        {"draw 1,2,3", "line 2: \"draw\" needs 1 to 10000 points written X,Y"},
        {"draw a,b", "line 2: \"draw\" needs 1 to 10000 points written X,Y"},
        {"draw 40000,1", "line 2: \"draw\" needs 1 to 10000 points written X,Y"},
        {"hand now", "line 2: \"hand\" takes nothing after it"},
        {"check 9910", "line 2: \"check\" takes nothing after it"},
        {"promote", "line 2: \"promote\" needs a user id"},
        {"demote 0", "line 2: \"demote\" needs a user id"},
        {"notes maybe", "line 2: \"notes\" needs on or off"},
        {"ask 3", "line 2: \"ask\" takes nothing after it"},
        {"share", "line 2: \"share\" needs \"desktop [QUALITY]\" or \"area X Y W H [QUALITY]\", quality 0 to 3"},
        {"share desktop 4",
         "line 2: \"share\" needs \"desktop [QUALITY]\" or \"area X Y W H [QUALITY]\", quality 0 to 3"},
        {"share area 1 2 0 5",
         "line 2: \"share\" needs \"desktop [QUALITY]\" or \"area X Y W H [QUALITY]\", quality 0 to 3"},
        {"control grab 3", "line 2: \"control\" needs \"give\" or \"take\" and a user id"},
        {"control take", "line 2: \"control\" needs \"give\" or \"take\" and a user id"},
        {"click 5", "line 2: \"click\" needs a pixel X Y"},
        {"webcam", "line 2: \"webcam\" needs on or off"},
        {"webcam yes", "line 2: \"webcam\" needs on or off"},
        {"watch", "line 2: \"watch\" needs a user id"},
        {"watch 0", "line 2: \"watch\" needs a user id"},
        {"watch 3 4", "line 2: \"watch\" needs a user id"},
        {"volume speaker", "line 2: \"volume\" needs mic or speaker and a level from 0 to 65535"},
        {"volume headset 5", "line 2: \"volume\" needs mic or speaker and a level from 0 to 65535"},
        {"volume mic 65536", "line 2: \"volume\" needs mic or speaker and a level from 0 to 65535"},
        {"volume mic -1", "line 2: \"volume\" needs mic or speaker and a level from 0 to 65535"},
        {"jump 3", "line 2: unknown action \"jump\""},
        {"poll Ready?", "line 2: \"poll\" needs a question and answers, separated by ;"},
        {"poll ; Yes", "line 2: \"poll\" needs a question and answers, separated by ;"},
        {"poll Ready? ; Yes ; Perhaps", "line 2: \"poll\": \"Perhaps\" is not an answer"},
        {"answer 27", "line 2: \"answer\" needs an answer from 1 to 26, or none"},
        {"answer", "line 2: \"answer\" needs an answer from 1 to 26, or none"},
        {"breakout", "line 2: \"breakout\" needs \"new\" after it"},
        {"return everybody", "line 2: \"return\" needs \"all\" after it"},
        {"move 5", "line 2: \"move\" needs a user id and a room number"},
        {"move 5 x", "line 2: \"move\" needs a user id and a room number"},
        {"record", "line 2: \"record\" needs \"start\" or \"pause\" or \"stop\" after it"},
        {"talkers 6", "line 2: \"talkers\" needs \"1\" or \"2\" or \"3\" or \"4\" or \"5\" after it"},
        {"record start now", "line 2: \"record\" needs \"start\" or \"pause\" or \"stop\" after it"},
    };
    for (const auto& [line, error] : cases) {
        const BotScript s = parseBotScript(QStringLiteral("# comment\n%1\nquit\n").arg(QLatin1String(line)));
        EXPECT_EQ(s.error, QLatin1String(error)) << line;
        EXPECT_TRUE(s.actions.empty()) << line;
    }
}

// A poll line is split on ; and each piece is trimmed. yes and No are accepted as written, while
// Perhaps was refused above. The answers are folded into number and only the question stays as
// text. answer none gives 0, and move keeps the user in number and the room in room.
TEST(BotScript, ReadsThePollAndBreakoutActions) {
    const BotScript s = parseBotScript(QStringLiteral("poll Shall we start? ; yes ;No \n"
                                                      "answer 2\n"
                                                      "answer none\n"
                                                      "breakout new\n"
                                                      "move 7 12\n"
                                                      "return all\n"));
    ASSERT_EQ(s.error, "");
    const std::vector<BotAction> expected{{K::Poll, 50331648, QStringLiteral("Shall we start?")},
                                          {K::Answer, 2},
                                          {K::Answer, 0},
                                          {K::BreakoutNew},
                                          {.kind = K::Move, .number = 7, .room = 12},
                                          {K::ReturnAll}};
    EXPECT_EQ(s.actions, expected);
}

// kMaxStrokePoints is the most points one draw line takes; one more point makes an error. i % 1000
// keeps every coordinate small, below the 40000 refused earlier, so only the count can fail.
TEST(BotScript, StrokesAreBoundedInPoints) {
    QString line = QStringLiteral("draw");
    for (int i = 0; i < kMaxStrokePoints; ++i)
        line += QStringLiteral(" %1,%1").arg(i % 1000);
    // Exactly kMaxStrokePoints points parse into one Draw action that holds them all.
    EXPECT_EQ(parseBotScript(line).actions.at(0).points.size(), kMaxStrokePoints);
    // Adding a single point past the bound sets an error.
    EXPECT_NE(parseBotScript(line + QStringLiteral(" 1,1")).error, "");
}
