// aulora-bot as its own process in a real room: what it says, draws, speaks and shares reaches another client; it
// polls, answers polls and moves people between breakout rooms, and follows a move itself; it broadcasts the test
// pattern and watches another bot's webcam; as a moderator it sets the room's voice quality and talker limit.

#include "boards/BoardTestKit.h"

#include "appshare/AppShareSession.h"
#include "appshare/FrameBitmap.h"
#include "appshare/RemoteControl.h"
#include "audio/AudioSession.h"
#include "chat/ChatSession.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "polls/AnswerTable.h"
#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "support/ToneFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::RoomServerProcess;
using testing_support::toneFile;
using testing_support::waitUntil;

namespace {

// A participant's client with chat, voice into WAV files, and boards.
struct Listener {
    // Members are built in declaration order, which this list follows. chat and audio are
    // references to subsystems added to the session inside boards, so boards must exist first. The
    // audio session is handed voices, so that backend must exist before it. The backend writes
    // what this client hears into WAV files under voiceFolder.
    explicit Listener(const QString& link, const QString& voiceFolder)
        : voices(platform::makeFileAudioBackend({.outputFolder = voiceFolder.toStdString(), .paceFactor = 0.01})),
          boards(link), chat(boards.tdm().addSubsystem<chat::TChatSession>(boards.tdm())),
          audio(boards.tdm().addSubsystem<audio::TAudioSession>(boards.tdm(), voices)) {}
    // Returns the plain text of the chat page with this key, or an empty string when no such page
    // exists yet. The tests read key 0 for what was said to everyone and a user's id for what that
    // user sent privately.
    QString page(std::int32_t key) {
        const QTextDocument* doc = chat.chat().pages().findPage(key);
        return doc ? doc->toPlainText() : QString();
    }
    /// The loudest sample heard so far in any voice file.
    int loudest() const {
        int peak = 0;
        for (const std::string& file : voices->outputFiles()) {
            const auto wav = platform::readWavFile(file);
            // Each sample is two bytes, low byte first, read as a signed 16-bit value: the bytes
            // 0x18 then 0xFC make -1000, counted as 1000. A file that cannot be read yields no wav
            // and is skipped. A trailing odd byte is ignored because the loop needs i + 1 inside
            // the data.
            for (std::size_t i = 0; wav && i + 1 < wav->data.size(); i += 2)
                peak = std::max(peak, std::abs(int(std::int16_t(wav->data[i] | wav->data[i + 1] << 8))));
        }
        return peak;
    }

    // Shared with the audio session built from it; outputFiles() lists the files loudest() scans.
    std::shared_ptr<platform::FileAudioBackend> voices;
    boardtest::BoardClient boards;
    chat::TChatSession& chat;
    audio::TAudioSession& audio;
};

// Runs one aulora-bot process from a script and collects everything it prints.
struct Bot {
    QProcess process;
    QString output;

    // The script goes in on standard input, named by "--script -", and the extra options come
    // before it and the join link. Merging the channels puts error and log lines into one stream.
    // Closing the write channel ends the input, so the bot receives the whole script and nothing
    // more.
    void start(const QString& link, const QString& script, const QStringList& extra = {}) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(RoomServerProcess::binary(QStringLiteral("aulora-bot")),
                      extra + QStringList{QStringLiteral("--script"), QStringLiteral("-"), link});
        process.write(script.toUtf8());
        process.closeWriteChannel();
    }
    // Appends whatever the bot printed since the last call. Used as a waitUntil predicate, it
    // drains the pipe on every poll and also notices the exit. Later checks of output see only
    // what these calls have read.
    bool finished() {
        output += QString::fromUtf8(process.readAll());
        return process.state() == QProcess::NotRunning;
    }
};

} // namespace

// Ann enters and waits until board 1 and her voice thread exist before the bot starts. This way
// the strokes and voice the bot sends have somewhere to land on her side.
TEST(BotEndToEnd, ItsLinesStrokeAndVoiceReachAnotherClient) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("heard")));
    Listener ann(server.joinLink(1), dir.filePath(QStringLiteral("heard")));
    ASSERT_TRUE(ann.boards.client().enterRoom());
    ASSERT_TRUE(waitUntil([&] { return ann.boards.board(1) != nullptr; }));
    ASSERT_NE(ann.audio.voiceThread(), nullptr);

    // The moderator's account: it may speak and draw without asking.
    Bot bot;
    // %1 is Ann's id, so the tell line reaches her alone. --wav gives the bot a tone file as its
    // voice input and --loop repeats it. wait 2500 leaves time for that voice to reach Ann before
    // check and the end of the script.
    bot.start(server.joinLink(0),
              QStringLiteral("say Hello from the bot\n"
                             "tell %1 just for you\n"
                             "draw 10,10 100,100 200,50\n"
                             "draw highlight yellow 15 40,300 400,310\n"
                             "draw rect #0000ff 3 50,50 250,150\n"
                             "draw fillellipse red 2 300,50 400,150\n"
                             "draw grid black 1 500,400 700,550\n"
                             "draw text red 18 60,200 Chapter 2\n"
                             "board new Exercises 800 600\n"
                             "speak\n"
                             "wait 2500\n"
                             "check\n"
                             "board show 1\n"
                             "quit\n")
                  .arg(ann.boards.id()),
              {QStringLiteral("--wav"), toneFile(dir), QStringLiteral("--loop")});
    // Thirty seconds covers the whole script; on failure the bot's output is printed, which shows
    // how far it got.
    ASSERT_TRUE(waitUntil([&] { return bot.finished(); }, 30000)) << bot.output.toStdString();
    EXPECT_EQ(bot.process.exitCode(), 0) << bot.output.toStdString();
    // quit on a line of its own in the log shows the bot ran to the end of its script rather than
    // stopping early.
    EXPECT_TRUE(bot.output.contains(QStringLiteral("\nquit\n"))) << bot.output.toStdString();
    // The check names the route the bot came in by, and leaves the settings as they are.
    EXPECT_TRUE(bot.output.contains(
        QRegularExpression(QStringLiteral("\ncheck: Direct +%1  reaches the room server ").arg(server.port()))))
        << bot.output.toStdString();
    EXPECT_TRUE(bot.output.contains(
        QStringLiteral("check: Recommended: Your settings work: direct connections reach the server on port %1.\n")
            .arg(server.port())));

    // The bot logs its room and its own user id on entry. Ann's client stamps that id on the bot's
    // strokes and uses it as the key of the bot's private chat page.
    const auto entered = QRegularExpression(QStringLiteral("in room 1001 as user (\\d+)")).match(bot.output);
    ASSERT_TRUE(entered.hasMatch());
    const std::int32_t botId = entered.captured(1).toInt();
    EXPECT_TRUE(ann.page(0).contains(QStringLiteral("Hello from the bot")));
    EXPECT_TRUE(waitUntil([&] { return ann.page(botId).contains(QStringLiteral("just for you")); }));
    // Six draw lines give six objects on board 1, in script order. board new makes board 2 rather
    // than adding anything to board 1.
    ASSERT_TRUE(waitUntil([&] { return ann.boards.board(1)->ObjectsCount() == 6; }));
    const whiteboard::TPaintObject& stroke = *ann.boards.board(1)->Objects().front();
    EXPECT_EQ(stroke.UserId(), botId);
    EXPECT_EQ(stroke.Kind(), whiteboard::TPaintObjectKind::pkPencil);
    EXPECT_EQ(stroke.Points(), (std::vector<QPoint>{{10, 10}, {100, 100}, {200, 50}})) << "the script's points";
    using Kind = whiteboard::TPaintObjectKind;
    // Each tool word maps to one object kind: plain draw to pencil, highlight to highlighter, rect
    // to rectangle, fillellipse to filled ellipse, grid to coordinate system and text to text.
    std::vector<Kind> kinds;
    for (const auto& o : ann.boards.board(1)->Objects())
        kinds.push_back(o->Kind());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::pkPencil, Kind::pkHighlighter, Kind::pkRectangle, Kind::pkFilledEllipse,
                                        Kind::pkCoordSystem, Kind::pkText}));
    // Index 2 is the rect drawn with width 3. Index 5 is the text line, whose text is everything
    // after its point.
    EXPECT_EQ(ann.boards.board(1)->Objects()[2]->PenWidth(), 3);
    EXPECT_EQ(ann.boards.board(1)->Objects()[5]->Text(), "Chapter 2");
    // Board 2 takes its title and its 800x600 design size from the board new line.
    ASSERT_TRUE(waitUntil([&] { return ann.boards.board(2) != nullptr; }));
    EXPECT_EQ(ann.boards.board(2)->BoardTitle, "Exercises");
    EXPECT_EQ(ann.boards.board(2)->DesignSize(), QSize(800, 600));
    // After the new board, board show 1 leaves Ann's currentIndex at 1.
    EXPECT_TRUE(waitUntil([&] { return ann.boards.boards().currentIndex() == 1; })) << "shown again by the bot";
    // A peak above 4000 in Ann's recorded voice shows the looped tone went from the bot through
    // the server into her audio session.
    EXPECT_TRUE(waitUntil([&] { return ann.loudest() > 4000; })) << bot.output.toStdString();
}

TEST(BotEndToEnd, AScriptErrorEndsBeforeSigningIn) {
    Bot bot;
    bot.start(QStringLiteral("AUR7JOIN://127.0.0.1,1,nobody,secret,1001/"), QStringLiteral("say hi\njump\n"));
    ASSERT_TRUE(waitUntil([&] { return bot.finished(); }, 15000));
    EXPECT_EQ(bot.process.exitCode(), 2);
    EXPECT_TRUE(bot.output.contains(QStringLiteral("line 2: unknown action \"jump\""))) << bot.output.toStdString();
}

// The bot shares a picture file as its screen; a client sees it, is given control, and its click reaches the bot,
// which logs it rather than driving any desktop.
TEST(BotEndToEnd, ItSharesAPictureAndTakesInputFromTheParticipantInControl) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    // Flat colours, so the key frame passes the bot's default rate limit in a moment.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(qRgb(30, 90, 160));
    for (int y = 100; y < 300; ++y)
        for (int x = 200; x < 500; ++x)
            picture.setPixel(x, y, qRgb(250, 240, 200));
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(picture.save(file));

    testing_support::SessionClient ann(server.joinLink(1));
    // Ann's share subsystem is added before she enters the room, so it exists when the bot starts
    // sharing.
    auto& share = ann.tdm().addSubsystem<appshare::TAppShareSession>(ann.tdm(), nullptr, nullptr);
    ASSERT_TRUE(ann.enterRoom());
    Bot bot;
    // The bot shares at quality 3 and gives Ann control a second later. The four-second wait
    // leaves time for her click before stopshare. --screen makes the bot share the picture file as
    // its screen.
    bot.start(server.joinLink(0),
              QStringLiteral("share desktop 3\nwait 1000\ncontrol give %1\nwait 4000\nstopshare\nwait 500\nquit\n")
                  .arg(ann.tdm().ownUserId()),
              {QStringLiteral("--screen"), file});
    // forwarding() turns true once Ann holds control. Also stopping on the bot's exit keeps a
    // failed bot from using up the whole timeout.
    ASSERT_TRUE(waitUntil([&] { return bot.finished() || share.forwarding(); }, 20000)) << bot.output.toStdString();
    ASSERT_TRUE(share.forwarding()) << bot.output.toStdString();
    const appshare::TFrameBitmap& seen = *share.picture();
    ASSERT_EQ(seen.width(), 640);
    // Two corners of the background and two points inside the block, one of them the block's last
    // pixel. QImage::pixel on an RGB32 image returns 0xFF in the alpha byte. The mask leaves only
    // the colour to compare with the received bitmap.
    for (QPoint p : {QPoint(0, 0), QPoint(300, 200), QPoint(639, 479), QPoint(499, 299)})
        EXPECT_EQ(seen.pixel(p.x(), p.y()), picture.pixel(p) & 0xFFFFFF);
    // A left-button press at the centre of the 640x480 picture; the bot's log shows this point as
    // 32768 32768.
    share.SendInput(
        *appshare::mouseRecord(QPoint(320, 240), QSize(640, 480), appshare::buttonFlags(Qt::LeftButton, true)));

    ASSERT_TRUE(waitUntil([&] { return bot.finished(); }, 30000)) << bot.output.toStdString();
    EXPECT_EQ(bot.process.exitCode(), 0) << bot.output.toStdString();
    EXPECT_TRUE(bot.output.contains(QStringLiteral("input mouse 0x8002 32768 32768"))) << bot.output.toStdString();
    EXPECT_TRUE(bot.output.contains(QStringLiteral("sharing stopped"))) << bot.output.toStdString();
    // Once the bot has stopped sharing, Ann is no longer viewing.
    EXPECT_FALSE(share.viewing());
}

namespace {

// A client in the room with the poll and breakout-room subsystems: it answers polls and follows moves.
struct PollMember {
    // Members are built in declaration order: the three subsystems are added to client's session,
    // so client must come first.
    testing_support::SessionClient client;
    session::TParticipants& participants;
    polls::TPollSession& polls;
    polls::TBreakoutRooms& breakout;
    // Every poll this member has been sent, in arrival order; the pollReceived connection in the
    // constructor fills it.
    std::vector<wire::PollRecord> received;

    explicit PollMember(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          polls(client.tdm().addSubsystem<polls::TPollSession>(client.tdm())),
          breakout(client.tdm().addSubsystem<polls::TBreakoutRooms>(client.tdm())) {
        QObject::connect(&polls, &polls::TPollSession::pollReceived,
                         [this](const wire::PollRecord& p) { received.push_back(p); });
    }
    std::int32_t id() { return client.tdm().ownUserId(); }
    // A member counts as settled only when its room number matches, it has entered the room, and
    // no progress display is up. A move that is still under way does not pass.
    bool settledIn(std::int32_t room) {
        return client.tdm().room().room() == room && client.tdm().roomEntered() && !client.prompt().progressVisible();
    }
};

// Waits up to 30 seconds for text in the bot's output, stopping early if the bot exits. The second
// contains check makes an exit without the text return false.
bool logged(Bot& bot, const QString& text) {
    return waitUntil([&] { return bot.finished() || bot.output.contains(text); }, 30000) && bot.output.contains(text);
}

} // namespace

TEST(BotEndToEnd, AModeratorBotPollsMovesAndBringsEverybodyBack) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    PollMember ann(server.joinLink(1));
    ASSERT_TRUE(ann.client.enterRoom());

    // The move waits for the answer: an answer sent after its author left the room reaches nobody, and a move
    // right behind the poll can arrive with it.
    Bot moderator;
    // The poll offers Yes and No. wait 60000 keeps this bot in the room until the test ends it.
    moderator.start(server.joinLink(0), QStringLiteral("poll Ready? ; Yes ; No\nwait 60000\n"));
    ASSERT_TRUE(waitUntil([&] { return !ann.received.empty(); }, 30000)) << moderator.output.toStdString();
    // Answer 1 is the poll's first answer, Yes, which the moderator bot logs together with Ann's
    // id.
    ann.polls.SendPollAnswer(ann.received[0].fromId(), 1);
    EXPECT_TRUE(logged(moderator, QStringLiteral("poll answer from %1: Yes").arg(ann.id())))
        << moderator.output.toStdString();
    // Each step runs as a separate bot on the moderator link; this one is ended once its answer
    // has been logged.
    moderator.process.terminate();
    ASSERT_TRUE(waitUntil([&] { return moderator.finished(); }));

    Bot mover;
    // breakout new makes room 1 and move sends Ann there. settledIn(1) needs her to have fully
    // entered that room.
    mover.start(server.joinLink(0), QStringLiteral("breakout new\nmove %1 1\nwait 60000\n").arg(ann.id()));
    ASSERT_TRUE(waitUntil([&] { return ann.settledIn(1); })) << mover.output.toStdString();
    mover.process.terminate();
    ASSERT_TRUE(waitUntil([&] { return mover.finished(); }));

    Bot again;
    // A fresh bot returns everyone from the breakout rooms. It must report Ann alone, and she must
    // end up settled back in room 1001.
    again.start(server.joinLink(0), QStringLiteral("return all\nquit\n"));
    ASSERT_TRUE(waitUntil([&] { return again.finished(); }, 30000)) << again.output.toStdString();
    EXPECT_TRUE(again.output.contains(QStringLiteral("return all: 1 sent back"))) << again.output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return ann.settledIn(1001); }))
        << ann.client.tdm().room().room() << " " << ann.client.tdm().roomEntered() << " "
        << ann.client.prompt().progress.join(QStringLiteral("/")).toStdString();
}

TEST(BotEndToEnd, AParticipantBotAnswersAsToldAndFollowsMoves) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    PollMember mod(server.joinLink(0));
    ASSERT_TRUE(mod.client.enterRoom());
    Bot bot;
    // With answer 2 the bot answers each poll with its second answer, which it logs as No before
    // any poll arrives.
    bot.start(server.joinLink(1), QStringLiteral("answer 2\nwait 60000\n"));
    ASSERT_TRUE(waitUntil([&] { return mod.participants.model().participantCount() == 2; }, 30000));
    ASSERT_TRUE(logged(bot, QStringLiteral("polls: answering No")));
    // Takes the second listed participant as the bot, once two are listed.
    const std::int32_t botId = mod.participants.model().entryAt(1)->uid();

    // answerMask({1, 2}) offers the first two answers; the bot's reply must arrive as No.
    mod.polls.poll({QStringLiteral("Agree?"), polls::answerMask({1, 2})});
    ASSERT_TRUE(waitUntil([&] { return mod.polls.results().answerCount() == 1; }, 30000)) << bot.output.toStdString();
    EXPECT_EQ(mod.polls.results().rows()[0].answer, "No");

    mod.breakout.CreateBreakoutRoom(QString());
    // Waits for the new room and for the lists to finish arriving before the move, so that
    // findRoom(1) below finds the room.
    ASSERT_TRUE(waitUntil([&] { return mod.breakout.rooms().size() == 1 && !mod.breakout.waitingForLists(); }));
    mod.breakout.MoveToRoom(botId, 1);
    // The bot follows the move itself and logs entering room 1.
    ASSERT_TRUE(logged(bot, QStringLiteral("in room 1 as user")));
    ASSERT_TRUE(waitUntil([&] { return mod.breakout.findRoom(1)->members.size() == 1; }));
    // returnAllUsers counts the one member it sends back.
    EXPECT_EQ(mod.breakout.returnAllUsers(), 1);
    // The bot logs room 1001 once on its first entry and a second time after being returned.
    ASSERT_TRUE(waitUntil([&] { return bot.finished() || bot.output.count(QStringLiteral("in room 1001")) == 2; }))
        << bot.output.toStdString();
    bot.process.terminate();
    EXPECT_TRUE(waitUntil([&] { return bot.finished(); }));
}

// One bot broadcasts the test pattern, another watches it and reports the rate and the picture's quality.
TEST(BotEndToEnd, ABotWatchesAnotherBotsWebcam) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Bot camera;
    // wait 30000 keeps the camera on while the watcher runs.
    camera.start(server.joinLink(0), QStringLiteral("webcam on\nwait 30000\nquit\n"));
    // The camera bot logs the source it broadcasts, here the test pattern, once it is sending.
    ASSERT_TRUE(waitUntil(
        [&] { return camera.finished() || camera.output.contains(QStringLiteral("webcam on: Test Pattern")); }, 30000))
        << camera.output.toStdString();
    const auto entered = QRegularExpression(QStringLiteral("in room 1001 as user (\\d+)")).match(camera.output);
    ASSERT_TRUE(entered.hasMatch()) << camera.output.toStdString();

    Bot watcher;
    // The watcher is given the camera bot's id, taken from the camera's entry log, and watches for
    // 3.5 seconds.
    watcher.start(server.joinLink(1), QStringLiteral("watch %1\nwait 3500\nquit\n").arg(entered.captured(1)));
    ASSERT_TRUE(waitUntil([&] { return watcher.finished(); }, 30000)) << watcher.output.toStdString();
    EXPECT_EQ(watcher.process.exitCode(), 0) << watcher.output.toStdString();
    const QString watch = QStringLiteral("watch ") + entered.captured(1);
    // The watcher reports the picture size first, then a frame rate and a PSNR. The test needs a
    // rate above 0 frames/s and a PSNR above 20 dB.
    EXPECT_TRUE(watcher.output.contains(watch + QStringLiteral(": 160x120"))) << watcher.output.toStdString();
    const auto report =
        QRegularExpression(watch + QStringLiteral(": (\\d+) frames/s, PSNR ([0-9.]+) dB")).match(watcher.output);
    ASSERT_TRUE(report.hasMatch()) << watcher.output.toStdString();
    EXPECT_GT(report.captured(1).toInt(), 0);
    EXPECT_GT(report.captured(2).toDouble(), 20.0);
    camera.process.terminate();
    EXPECT_TRUE(waitUntil([&] { return camera.finished(); }, 15000));
}

TEST(BotEndToEnd, AModeratorBotSharesAFileThatAParticipantBotAccepts) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    // 3000 bytes of 'a', which the participant must later report as downloaded.
    QFile file(dir.filePath(QStringLiteral("agenda.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'a'));
    file.close();

    Bot participant;
    // With accept on, the participant bot takes pushed files. It logs this before the moderator
    // bot starts.
    participant.start(server.joinLink(1), QStringLiteral("accept on\nwait 60000\n"));
    ASSERT_TRUE(logged(participant, QStringLiteral("pushed files accepted")));
    Bot moderator;
    // The same file is uploaded twice under one name and then pushed. The present line is answered
    // with "not in the library".
    moderator.start(server.joinLink(0), QStringLiteral("upload %1 For today\n"
                                                       "upload %1\n"
                                                       "push agenda.txt\n"
                                                       "present agenda.txt 1\n"
                                                       "quit\n")
                                            .arg(file.fileName()));
    ASSERT_TRUE(waitUntil([&] { return moderator.finished(); }, 30000)) << moderator.output.toStdString();
    EXPECT_TRUE(moderator.output.contains(QStringLiteral("uploaded agenda.txt"))) << moderator.output.toStdString();
    // The same name again is refused by the server (status 16); nothing is replaced.
    EXPECT_TRUE(moderator.output.contains(QStringLiteral("upload agenda.txt failed, status 16")))
        << moderator.output.toStdString();
    EXPECT_TRUE(moderator.output.contains(QStringLiteral("pushed agenda.txt")));
    EXPECT_TRUE(moderator.output.contains(QStringLiteral("present agenda.txt: not in the library")));
    EXPECT_TRUE(logged(participant, QStringLiteral("downloaded 3000 bytes"))) << participant.output.toStdString();
    EXPECT_TRUE(participant.output.contains(QStringLiteral("push from ")));
    participant.process.terminate();
    EXPECT_TRUE(waitUntil([&] { return participant.finished(); }));
}

// A moderator's remote audio control reaches the bot, which answers like the program: the levels its script set,
// no boost control on its WAV-file devices, and the levels the moderator sends.
TEST(BotEndToEnd, AnswersRemoteAudioControl) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    // The moderator is a full Listener so that it has the audio session whose remote control sends
    // requests to the bot.
    Listener moderator(server.joinLink(0), dir.path());
    std::vector<wire::RemoteAudioRecord> replies;
    // Every reply from a remote participant is appended to replies; the audio session is the
    // connection's context object.
    QObject::connect(&moderator.audio.remote(), &audio::TRemoteAudio::replyReceived, &moderator.audio,
                     [&](const wire::RemoteAudioRecord& r) { replies.push_back(r); });
    ASSERT_TRUE(moderator.boards.client().enterRoom());

    Bot bot;
    bot.start(server.joinLink(1), QStringLiteral("volume speaker 1234\nvolume mic 4321\nwait 60000\nquit\n"));
    // Works like logged, but for this test's one bot.
    auto botSaid = [&](const QString& text) {
        return waitUntil([&] { return bot.finished() || bot.output.contains(text); }, 30000) &&
               bot.output.contains(text);
    };
    // The mic line appears in the log once the script has got past both volume lines, so the
    // report below reflects them.
    ASSERT_TRUE(botSaid(QStringLiteral("volume mic 4321\n"))) << bot.output.toStdString();
    const auto entered = QRegularExpression(QStringLiteral("in room 1001 as user (\\d+)")).match(bot.output);
    ASSERT_TRUE(entered.hasMatch());
    const std::int32_t botId = entered.captured(1).toInt();

    // The report carries the levels the script set, audio state 1, and kNoBoost because the bot's
    // WAV-file devices have no boost control.
    moderator.audio.remote().requestReport(botId);
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0].speakerVolume(), 1234);
    EXPECT_EQ(replies[0].micLevel(), 4321);
    EXPECT_EQ(replies[0].audioState(), 1);
    EXPECT_EQ(replies[0].boost(), wire::RemoteAudioRecord::kNoBoost);
    // An apply request sets speaker 500 and mic 600. The bot answers with a second reply and logs
    // the command with the moderator's id and boost -1.
    moderator.audio.remote().requestApply(botId, 500, 600);
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1].speakerVolume(), 500);
    EXPECT_EQ(replies[1].micLevel(), 600);
    EXPECT_TRUE(botSaid(
        QStringLiteral("remote audio command 1 from %1: speaker 500 mic 600 boost -1").arg(moderator.boards.id())))
        << bot.output.toStdString();
    bot.process.terminate();
    ASSERT_TRUE(waitUntil([&] { return bot.finished(); }, 15000));
    // Ending the bot with terminate still gives exit code 0.
    EXPECT_EQ(bot.process.exitCode(), 0);
}

// A moderator bot sets the room's voice: the talker limit (125) and the quality (124) reach a participant.
TEST(BotEndToEnd, AModeratorBotSetsTheRoomsVoice) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    Listener participant(server.joinLink(1), dir.path());
    ASSERT_TRUE(participant.boards.client().enterRoom());
    // A reference to the participant's room record, read again on each poll below as the server's
    // changes arrive.
    const wire::RoomRecord& room = participant.boards.tdm().room();

    Bot bot;
    // After talkers 4 and quality low, the participant must see a talker limit of 4 and codec
    // index 1.
    bot.start(server.joinLink(0), QStringLiteral("talkers 4\nquality low\nquit\n"));
    EXPECT_TRUE(waitUntil([&] { return room.talkerLimit() == 4 && room.codecIndex() == 1; }, 30000))
        << "talkers " << room.talkerLimit() << ", codec " << room.codecIndex();
    ASSERT_TRUE(waitUntil([&] { return bot.finished(); }, 15000));
    EXPECT_TRUE(bot.output.contains(QStringLiteral("talkers 4 asked"))) << bot.output.toStdString();
    EXPECT_TRUE(bot.output.contains(QStringLiteral("quality low asked"))) << bot.output.toStdString();
}

TEST(BotEndToEnd, AModeratorBotLeadsAWebTourThatAParticipantBotFollowsAndAcknowledges) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Bot participant;
    // The participant bot only waits, and logs each page that the tour leader opens.
    participant.start(server.joinLink(1), QStringLiteral("wait 60000\n"));
    ASSERT_TRUE(logged(participant, QStringLiteral("in room")));
    Bot moderator;
    // The first tour URL is a web page on a local port. The second is a file URL, which the leader
    // refuses.
    moderator.start(server.joinLink(0), QStringLiteral("tour http://127.0.0.1:9/one.html\n"
                                                       "tour file:///etc/passwd\n"
                                                       "wait 60000\n"));
    // The participant logs the page together with the leader's id.
    ASSERT_TRUE(logged(participant, QStringLiteral("page http://127.0.0.1:9/one.html (leader ")))
        << participant.output.toStdString();
    // The leader counts its own page too, and refuses to open anything but a web page.
    EXPECT_TRUE(logged(moderator, QStringLiteral("shared browser opens web pages only")))
        << moderator.output.toStdString();
    // The refused file URL never reaches the participant.
    EXPECT_FALSE(participant.output.contains(QStringLiteral("passwd")));
    // Both bots were told to wait 60 seconds, so the test ends them itself.
    for (Bot* b : {&participant, &moderator}) {
        b->process.terminate();
        EXPECT_TRUE(waitUntil([&] { return b->finished(); }));
    }
}
