// A session recorded by the real room server, exported: an aulora-bot moderator records, talks from a WAV file and
// draws a stroke; aulora-export turns the recording into a video, which is read back with libavformat. The video
// lasts as long as the recording, its last picture shows the board exactly as the board's own rendering draws it
// (and the picture before the stroke does not), and its sound is the voice the bot sent.

#include "export/ExportKit.h"
#include "export/MediaProbe.h"
#include "export/RoomPicture.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "protocol/TDM.h"
#include "recording/SessionPlayer.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "wire/MessageCodes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace export_testing;
using testing_support::RoomServerProcess;

namespace {

constexpr int kWavRate = 8000;

// One second sweeping from 300 Hz to 3000 Hz: it lines up with a copy of itself at one lag only.
std::vector<float> chirp() {
    std::vector<float> s(kWavRate);
    for (int i = 0; i < kWavRate; ++i) {
        const double t = double(i) / kWavRate;
        s[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * (300 * t + 1350 * t * t)));
    }
    return s;
}

QString wavOf(const std::vector<float>& samples, const QString& path) {
    platform::WavAudio wav{{kWavRate, 1, 16}, {}};
    for (float f : samples) {
        const auto v = std::int16_t(std::lround(f * 32767));
        wav.data.push_back(std::uint8_t(v & 0xFF));
        wav.data.push_back(std::uint8_t((v >> 8) & 0xFF));
    }
    platform::writeWavFile(path.toStdString(), wav);
    return path;
}

// What the recording holds, rebuilt here with the playback engine: the board at its end, and the clock of the
// recording at the stroke and where it ends: at its last record, or once the last voice packet has been heard.
struct TRebuilt {
    QImage boardPicture; ///< the board shown at the end, rendered by its model where the video places it
    QRect placed;
    double endSeconds = 0;
    double strokeSeconds = -1;
};

TRebuilt rebuild(const QString& recordingFile, QSize videoSize) {
    testing_support::SessionClient client(recordingFile);
    protocol::TDM& tdm = client.tdm();
    auto& boards = tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm);
    auto source = recording::TRecordingSource::open(recordingFile, false);
    recording::TSessionPlayer player(tdm, source, *recording::readRecordingHeader(*source),
                                     platform::makeFileAudioBackend());
    TRebuilt rebuilt;
    double first = 0, voiceEnd = 0;
    for (double heard = 0; player.step() == recording::TReadOutcome::Record;) {
        const auto& header = player.lastRecord().header;
        if (player.index() == 1)
            first = header.sentAt;
        const double t = (header.sentAt - first) * 86400;
        // A voice packet plays from its arrival, or after the one before it.
        if (const double played = player.voice().voiceSeconds(); played > heard) {
            voiceEnd = std::max(voiceEnd, t) + (played - heard);
            heard = played;
        }
        rebuilt.endSeconds = std::max(t, voiceEnd);
        if (header.command == wire::code(wire::Msg::PaintObjectUpdate) && rebuilt.strokeSeconds < 0)
            rebuilt.strokeSeconds = t;
    }
    const whiteboard::TBoardModel* board = boards.Current();
    if (!board)
        return rebuilt;
    const exporting::TRoomPicture layout(videoSize);
    rebuilt.placed = exporting::TRoomPicture::fitted(layout.stage(), board->DesignSize());
    rebuilt.boardPicture = QImage(rebuilt.placed.size(), QImage::Format_RGB32);
    board->RenderTo(rebuilt.boardPicture, double(rebuilt.placed.width()) / board->DesignSize().width(),
                    double(rebuilt.placed.height()) / board->DesignSize().height(), board->MarkupVisible());
    return rebuilt;
}

// Of the pixels the board's own rendering draws dark (the stroke), the share that are dark in the frame too.
double strokeCoverage(const QImage& rendered, const QImage& frame, QPoint at) {
    int stroke = 0, matched = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            if (qGray(rendered.pixel(x, y)) < 100) {
                ++stroke;
                // H.264 and 4:2:0 soften a one-pixel line: its neighbourhood must darken.
                int darkest = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        darkest = std::min(darkest, qGray(frame.pixel(at.x() + x + dx, at.y() + y + dy)));
                matched += darkest < 170;
            }
    return stroke ? double(matched) / stroke : 0;
}

double meanDifference(const QImage& rendered, const QImage& frame, QPoint at) {
    double sum = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            sum += std::abs(qGray(rendered.pixel(x, y)) - qGray(frame.pixel(at.x() + x, at.y() + y)));
    return sum / (rendered.width() * rendered.height());
}

} // namespace

TEST(ExportEndToEnd, ARecordingMadeByTheServerExportsWithItsBoardAndVoiceInStep) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QTemporaryDir dir;
    const std::vector<float> voice = chirp();
    const QString wav = wavOf(voice, dir.filePath(QStringLiteral("chirp.wav")));
    QProcess bot;
    bot.setProcessChannelMode(QProcess::MergedChannels);
    bot.start(RoomServerProcess::binary(QStringLiteral("aulora-bot")),
              {QStringLiteral("--wav"), wav, QStringLiteral("--loop"), QStringLiteral("--script"), QStringLiteral("-"),
               server.joinLink(0)});
    bot.write("record start\nwait 1000\nspeak\nwait 2500\ndraw 100,100 400,300 700,150\nwait 1000\nspeak\n"
              "wait 1000\nrecord stop\nwait 1000\nquit\n");
    bot.closeWriteChannel();
    ASSERT_TRUE(bot.waitForFinished(60000));
    const QString log = QString::fromUtf8(bot.readAll());
    ASSERT_TRUE(log.contains(QStringLiteral("recorder: The session recorder is now stopped."))) << log.toStdString();
    const QDir recordings(server.dataDir() + QStringLiteral("/recordings"));
    const QStringList names = recordings.entryList({QStringLiteral("*.al7")});
    ASSERT_EQ(names.size(), 1);
    const QString recordingFile = recordings.filePath(names.front());

    const QString video = dir.filePath(QStringLiteral("lesson.mp4"));
    const TRun run = runExport({recordingFile, video});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto facts = probe(video);
    ASSERT_TRUE(facts);
    const TRebuilt rebuilt = rebuild(recordingFile, facts->size);
    ASSERT_FALSE(rebuilt.boardPicture.isNull());
    ASSERT_GT(rebuilt.strokeSeconds, 0);

    // As long as the recording, to a frame.
    const double frame = 1.0 / facts->framesPerSecond;
    EXPECT_NEAR(facts->seconds, rebuilt.endSeconds, frame);

    // The last picture is the board as its own rendering draws it; the picture before the stroke lacks it.
    const QImage last = pictureAt(video, facts->seconds);
    const QImage before = pictureAt(video, rebuilt.strokeSeconds - 2 * frame);
    ASSERT_FALSE(last.isNull());
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(strokeCoverage(rebuilt.boardPicture, last, rebuilt.placed.topLeft()), 0.9);
    EXPECT_LT(meanDifference(rebuilt.boardPicture, last, rebuilt.placed.topLeft()), 4.0);
    EXPECT_LT(strokeCoverage(rebuilt.boardPicture, before, rebuilt.placed.topLeft()), 0.1);

    // The sound is the voice sent: the exported track, at the WAV's rate, lines up with the sweep.
    const std::vector<float> sound = soundTrack(video);
    ASSERT_EQ(facts->soundRate, 48000);
    std::vector<float> atWavRate;
    for (std::size_t i = 0; i < sound.size(); i += 48000 / kWavRate)
        atWavRate.push_back(sound[i]);
    EXPECT_GT(bestCorrelation(atWavRate, voice), 0.6);
}
