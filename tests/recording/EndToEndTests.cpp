// A session recorded by the real room server and played back in a client's windows: two aulora-bot processes
// (the moderator records, talks from a WAV file, writes and draws; a participant writes), then a third client
// started with the recording's link, under a real X server, rebuilds the chat and the board and plays the voice.

#include "app/MainWindow.h"
#include "app/RoomSession.h"
#include "chat/ui/ChatComposer.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/ChatView.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "protocol/TDM.h"
#include "recording/ui/PlayerWindow.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "support/ScriptedPrompt.h"
#include "support/SessionClient.h"
#include "support/ToneFile.h"
#include "support/X11Rerun.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/XBoardWindow.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::RoomServerProcess;
using testing_support::toneFile;
using testing_support::waitUntil;

namespace {

// Carries the recording's link from the recording run into the rerun under X11.
constexpr const char* kLinkVariable = "AULORA_TEST_RECORDING_LINK";

// The bot reads its script from standard input. Closing the write channel ends that input, and
// merged channels put both output streams into one log.
bool runBot(QProcess& bot, const QStringList& arguments, const QString& script) {
    bot.setProcessChannelMode(QProcess::MergedChannels);
    bot.start(RoomServerProcess::binary(QStringLiteral("aulora-bot")),
              arguments + QStringList{QStringLiteral("--script"), QStringLiteral("-")});
    bot.write(script.toUtf8());
    bot.closeWriteChannel();
    return bot.waitForStarted();
}

// Reads each WAV's data as 16-bit little-endian samples and returns the largest absolute value
// over all files. An unreadable file adds nothing.
int loudest(const std::vector<std::string>& files) {
    int peak = 0;
    for (const std::string& file : files) {
        const auto wav = platform::readWavFile(file);
        for (std::size_t i = 0; wav && i + 1 < wav->data.size(); i += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(wav->data[i] | wav->data[i + 1] << 8))));
    }
    return peak;
}

// The client started with the link, in its windows: returns when the recording played to its end.
void playInWindows(const QString& link) {
    QTemporaryDir dir;
    // Played audio goes to files in the temporary folder, where loudest() can measure it
    // afterwards.
    std::shared_ptr<platform::FileAudioBackend> speakers =
        platform::makeFileAudioBackend({.outputFolder = dir.path().toStdString()});
    platform::setAudioBackend(speakers);
    testing_support::ScriptedPrompt prompt;
    protocol::EventBridge bridge;
    // The link is passed as the program's only argument, as if it were given on the command line.
    const auto options = protocol::TDM::Options::privateTo(dir.path(), QStringLiteral("aulora"), {link});
    app::TfAuloraMain window;
    protocol::TDM tdm(options, prompt, bridge);
    window.attach(tdm);
    TRoomSession session(tdm, window);
    window.show();

    QWidget* found = nullptr;
    // The player is found by its object name among visible top-level windows. On timeout, the
    // texts of any message boxes are printed.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"frmPlayer" && w->isVisible())
                    found = w;
            return found != nullptr;
        },
        20000))
        << prompt.boxTexts().join(u'\n').toStdString();
    auto* player = static_cast<recording::ui::TfrmPlayer*>(found);
    ASSERT_TRUE(waitUntil([&] { return player->statusText() == u"PLAYING"; }, 20000));
    const auto* area = window.findChild<whiteboard::ui::TfrmXBoard*>();
    ASSERT_TRUE(area && area->collection());
    // The recorded stroke is the only object on board 1.
    const auto drawn = [&] {
        const whiteboard::TBoardModel* board = area->collection()->FindByIndex(1);
        return board && board->ObjectsCount() == 1;
    };
    // Screenshots are taken only when a screenshot path is configured. The wait beforehand is not
    // asserted.
    if (!testing_support::screenshotPath(QStringLiteral("player.png")).isEmpty()) {
        // Once the stroke is on the board, while the recording still plays.
        waitUntil(drawn, 20000);
        testing_support::saveShot(*player, QStringLiteral("player.png"));
        testing_support::saveScreenShot(QStringLiteral("playback.png"));
    }
    ASSERT_TRUE(waitUntil([&] { return player->statusText() == u"STOPPED"; }, 40000));
    EXPECT_EQ(player->progressText(), QStringLiteral("100.00%"));
    EXPECT_EQ(player->captionText(), QStringLiteral("Aulora Live Player - Downloaded"));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(window.menuBar()->isHidden());

    const auto* chat = window.findChild<chat::ui::TChatPanel*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->composer()->isEnabled());
    const QString lines = chat->view(0)->document()->toPlainText();
    EXPECT_TRUE(lines.contains(QStringLiteral("Hi from Ann"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Listen to this tone")));
    const whiteboard::TBoardModel* board = area->collection()->FindByIndex(1);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->ObjectsCount(), 1);
    // Three points, matching the bot's "draw 10,10 200,80 300,40".
    EXPECT_EQ(board->Objects().front()->Points().size(), 3u);
    EXPECT_TRUE(area->collection()->ReadOnly());
    // A sample above 4000 shows the recorded tone came out of the speakers, not silence.
    EXPECT_GT(loudest(speakers->outputFiles()), 4000);
}

} // namespace

// Runs twice. Under the xcb platform it only plays the link left by the first run. Otherwise it
// records a session with two bots and then reruns itself under X11.
TEST(EndToEnd, ASessionRecordedByTheServerPlaysBackInAClientsWindows) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        playInWindows(qEnvironmentVariable(kLinkVariable));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X server: DISPLAY is unset (source scripts/services.sh to run this test)";
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    // The participant is in the room first; whether its line comes before the recorder starts (it is then in the
    // history the recording begins with) or after, the recording has it.
    QProcess mod, ann;
    // The participant waits 4 s before its line, then 3 s before quitting.
    ASSERT_TRUE(runBot(ann, {server.joinLink(1)}, QStringLiteral("wait 4000\nsay Hi from Ann\nwait 3000\nquit\n")));
    QString annLog;
    // Output is collected until the participant reports it is in the room, so the moderator joins
    // after it.
    ASSERT_TRUE(waitUntil(
        [&] {
            annLog += QString::fromUtf8(ann.readAll());
            return annLog.contains(QStringLiteral("in room"));
        },
        30000))
        << annLog.toStdString();
    // The moderator loops the tone from the WAV file. It speaks for about 2 s, writes and draws,
    // then stops speaking and stops the recorder.
    ASSERT_TRUE(runBot(mod, {QStringLiteral("--wav"), toneFile(dir), QStringLiteral("--loop"), server.joinLink(0)},
                       QStringLiteral("record start\nwait 1000\nspeak\nwait 2000\nsay Listen to this tone\n"
                                      "draw 10,10 200,80 300,40\nwait 500\nspeak\nwait 1000\nrecord stop\n"
                                      "wait 1000\nquit\n")));
    ASSERT_TRUE(mod.waitForFinished(60000) && ann.waitForFinished(60000));
    const QString log = QString::fromUtf8(mod.readAll());
    // The recorder's stop message in the log means the recording file was finished.
    ASSERT_TRUE(log.contains(QStringLiteral("recorder: The session recorder is now stopped."))) << log.toStdString();

    const QDir recordings(server.dataDir() + QStringLiteral("/recordings"));
    const QStringList names = recordings.entryList({QStringLiteral("*.al7")});
    // The server must have written exactly one .al7 recording.
    ASSERT_EQ(names.size(), 1);
    // The link points at the server's HTTP port and the recording's file name, in the AUR7URL form
    // that is classified as a recording link.
    qputenv(kLinkVariable,
            QStringLiteral("AUR7URL://127.0.0.1:%1/recordings/%2").arg(server.httpPort()).arg(names.front()).toUtf8());
    rerunCurrentTestUnderX11();
}
