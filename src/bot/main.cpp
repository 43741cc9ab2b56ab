// aulora-bot: joins a room from a join link without windows and runs a script of actions, or (--play) plays a
// recording through the same cores. The microphone is a WAV file and what it hears goes to WAV files, so it needs
// no sound server; the boards are models without any widget, so a GUI application on the offscreen platform (for
// fonts and pictures) is all it needs.

#include "bot/Bot.h"
#include "bot/BotPlayback.h"
#include "bot/BotPrompt.h"
#include "platform/TerminationSignals.h"
#include "platform/audio/FileAudio.h"
#include "platform/camera/Camera.h"
#include "platform/screen/ScreenGrabber.h"
#include "protocol/TDM.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The script from a file, or from standard input for "-"; nullopt when it cannot be read.
std::optional<QString> readScript(const QString& path) {
    QFile file;
    const bool open =
        path == u"-" ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!open)
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("aulora-bot"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Joins a room from a join link and runs a script of actions."));
    parser.addHelpOption();
    const QCommandLineOption scriptOption(QStringLiteral("script"), QStringLiteral("Script file, - for stdin."),
                                          QStringLiteral("file"));
    const QCommandLineOption wavOption(QStringLiteral("wav"), QStringLiteral("WAV file the microphone plays."),
                                       QStringLiteral("file"));
    const QCommandLineOption loopOption(QStringLiteral("loop"), QStringLiteral("Play the WAV file again and again."));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the voices heard."),
                                       QStringLiteral("folder"));
    const QCommandLineOption screenOption(
        QStringLiteral("screen"), QStringLiteral("Picture file the bot shares as its screen."), QStringLiteral("file"));
    const QCommandLineOption videoOption(QStringLiteral("video"),
                                         QStringLiteral("YUV4MPEG2 file the camera plays, again and again."),
                                         QStringLiteral("file"));
    const QCommandLineOption playOption(
        QStringLiteral("play"),
        QStringLiteral("Play a recording (a .al7 file or an AUR7URL:// link) and log what it "
                       "rebuilt, instead of joining a room."),
        QStringLiteral("recording"));
    parser.addOptions({scriptOption, wavOption, loopOption, outOption, screenOption, videoOption, playOption});
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("AUR7JOIN://host,port,user,password,room/"));
    parser.process(app);
    const bool play = parser.isSet(playOption);
    if (parser.positionalArguments().size() != (play ? 0 : 1))
        parser.showHelp(2);

    QTextStream log(stdout);
    bot::BotScript script;
    if (parser.isSet(scriptOption)) {
        const auto text = readScript(parser.value(scriptOption));
        script = text ? bot::parseBotScript(*text) : bot::BotScript{{}, QStringLiteral("cannot read the script")};
        if (!script.error.isEmpty()) {
            QTextStream(stderr) << "aulora-bot: " << script.error << Qt::endl;
            return 2;
        }
    }

    const QString voices = parser.value(outOption);
    if (!voices.isEmpty() && !QDir().mkpath(voices)) {
        QTextStream(stderr) << "aulora-bot: cannot create " << voices << Qt::endl;
        return 2;
    }
    std::shared_ptr<platform::AudioBackend> audio =
        platform::makeFileAudioBackend({.captureFile = parser.value(wavOption).toStdString(),
                                        .loopCapture = parser.isSet(loopOption),
                                        .outputFolder = voices.toStdString()});
    platform::setAudioBackend(audio);
    // The bot shares a screen of its own, never the machine's.
    auto screen = bot::makeBotScreen(parser.value(screenOption));
    if (!screen) {
        QTextStream(stderr) << "aulora-bot: cannot read the picture " << parser.value(screenOption) << Qt::endl;
        return 2;
    }
    platform::setScreenGrabber(std::move(screen));
    // Never a real camera: the test pattern, or the video file.
    const QString video = parser.value(videoOption);
    platform::setCameraBackend(video.isEmpty() ? platform::makeTestPatternCameraBackend()
                                               : platform::makeY4mCameraBackend(video.toStdString(), true));

    // Settings and working folders of its own, so a bot never touches a user's.
    QTemporaryDir home;
    protocol::EventBridge bridge;
    bot::TBotPrompt prompt(log);
    protocol::TDM tdm(
        protocol::TDM::Options::privateTo(home.path(), QStringLiteral("aulora-bot"),
                                          play ? QStringList{parser.value(playOption)} : parser.positionalArguments()),
        prompt, bridge);
    bot::TBot bot(tdm, audio, std::move(script.actions), log);
    prompt.onProgressHidden = [&bot] { bot.entrySettled(); };

    QObject::connect(&bot, &bot::TBot::finished, &app, [](int code) { QGuiApplication::exit(code); });
    platform::onTerminationSignal(&app, [] { QGuiApplication::exit(0); });
    bot::TBotPlayer player(tdm, bot, audio, log);
    QObject::connect(&player, &bot::TBotPlayer::finished, &app, [](int code) { QGuiApplication::exit(code); });
    QTimer::singleShot(0, &tdm, [&tdm, &player] {
        if (tdm.playback())
            player.start();
        else if (!tdm.startSession())
            QGuiApplication::exit(1);
    });
    return app.exec();
}
