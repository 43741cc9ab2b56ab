// aulora-export on recordings built here: the picture follows the boards, every talker is mixed in at the right
// time, chapters mark the boards, and bad input or an interruption never leaves a broken file behind.

#include "export/ExportKit.h"
#include "export/MediaProbe.h"
#include "recording/RecordingKit.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "wire/MessageCodes.h"
#include "wire/VoiceRecords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

using namespace export_testing;
using recording_testing::TRecordingBuilder;
using wire::code;
using wire::Msg;

namespace {

constexpr std::int32_t kPcm8k = 20; // the room codec: 16-bit PCM at 8 kHz, so the voices arrive unchanged

// A 0.1 s voice packet of a sine at t seconds.
void talk(TRecordingBuilder& b, std::int32_t talker, double hz, double t) {
    wire::ByteWriter w;
    for (int i = 0; i < 800; ++i)
        w.i16(std::int16_t(12000 * std::sin(2 * M_PI * hz * (t + i / 8000.0))));
    b.add(wire::ForwardedVoiceCode, t, w.take(), talker);
}

// The lesson up to its stroke: the teacher talks (1000 Hz) from 1 s to 2 s, Ann (500 Hz) from 1.5 s to 2.5 s.
TRecordingBuilder lessonStart() {
    using namespace recording_testing;
    TRecordingBuilder b;
    b.roomEntry(kPcm8k).add(code(Msg::msgParticipantList), 0, participantList({{7, "Teacher"}, {8, "Ann"}}));
    b.add(code(Msg::msgBoardList), 0, boardList(1, "Fractions"));
    b.add(code(Msg::ShowBoard), 0, wire::Bytes{1, 0, 0, 0});
    for (int tenth = 10; tenth < 25; ++tenth) {
        if (tenth < 20)
            talk(b, 7, 1000, tenth / 10.0);
        if (tenth >= 15)
            talk(b, 8, 500, tenth / 10.0);
    }
    return b;
}

// A stroke at 3 s, a second board at 3.5 s, the last line at 4 s.
TRecordingBuilder lesson() {
    using namespace recording_testing;
    TRecordingBuilder b = lessonStart();
    b.add(code(Msg::PaintObjectUpdate), 3.0, strokeUpdate(7, 1, 1, {{100, 100}, {500, 400}, {900, 700}}));
    b.add(code(Msg::msgBoardList), 3.5, boardList(2, "Decimals"));
    b.add(code(Msg::ShowBoard), 3.5, wire::Bytes{2, 0, 0, 0});
    b.chat(QStringLiteral("See you"), 4.0);
    // An hour later (a paused recorder): the video leaves the gap out, as the player does.
    b.chat(QStringLiteral("Back again"), 3604.0);
    return b;
}

// How dark the picture is around a point: 0 white .. 255 black.
int darkness(const QImage& picture, QPoint at, int radius = 3) {
    int darkest = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            darkest = std::max(darkest, 255 - qGray(picture.pixel(x, y)));
    return darkest;
}

} // namespace

TEST(Export, ARecordingBecomesAVideoOfItsBoardsWithEveryVoiceMixedIn) {
    QTemporaryDir dir;
    const QString recording = lesson().writeTo(dir.filePath(QStringLiteral("lesson.al7")));
    const QString video = dir.filePath(QStringLiteral("lesson.mp4"));
    const TRun run =
        runExport({QStringLiteral("--fps"), QStringLiteral("10"), QStringLiteral("--chapters"), recording, video});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("wrote"))) << run.err.toStdString();

    const auto facts = probe(video);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->video, QStringLiteral("h264"));
    EXPECT_EQ(facts->sound, QStringLiteral("aac"));
    EXPECT_EQ(facts->size, QSize(1280, 720));
    EXPECT_DOUBLE_EQ(facts->framesPerSecond, 10.0);
    EXPECT_EQ(facts->soundRate, 48000);
    // Four seconds of lesson; the hour's pause is left out.
    EXPECT_NEAR(facts->seconds, 4.0, 0.1);
    EXPECT_EQ(facts->chapters, (QStringList{QStringLiteral("Fractions"), QStringLiteral("Decimals")}));
    ASSERT_EQ(facts->chapterStarts.size(), 2u);
    EXPECT_NEAR(facts->chapterStarts[1], 3.5, 0.01);

    // The 1024 x 768 board fills the 1280 x 684 stage's height: scale 684 / 768, centred.
    const double scale = 684.0 / 768;
    const auto onScreen = [&](int x, int y) {
        return QPoint(int((1280 - 1024 * scale) / 2 + x * scale), int(y * scale));
    };
    const QImage before = pictureAt(video, 2.9);
    const QImage after = pictureAt(video, 3.1);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    EXPECT_LT(darkness(before, onScreen(500, 400)), 60);
    EXPECT_GT(darkness(after, onScreen(500, 400)), 150);
    // Both talk at 1.7 s: the caption names them.
    if (const QString shot = testing_support::screenshotPath(QStringLiteral("export-frame.png")); !shot.isEmpty())
        pictureAt(video, 3.2).save(shot);
    if (const QString shot = testing_support::screenshotPath(QStringLiteral("export-speakers.png")); !shot.isEmpty())
        pictureAt(video, 1.7).save(shot);
    // The next board shows blank.
    EXPECT_LT(darkness(pictureAt(video, 3.7), onScreen(500, 400)), 60);

    const std::vector<float> sound = soundTrack(video);
    ASSERT_GT(sound.size(), 48000u * 3);
    const auto level = [&](double hz, double from, double to) { return toneLevel(sound, 48000, hz, from, to); };
    // The teacher alone, both together, Ann alone, then silence; nothing before anyone spoke.
    EXPECT_GT(level(1000, 1.1, 1.4), 0.1);
    EXPECT_LT(level(500, 1.1, 1.4), 0.02);
    EXPECT_GT(level(1000, 1.6, 1.9), 0.1);
    EXPECT_GT(level(500, 1.6, 1.9), 0.1);
    EXPECT_LT(level(1000, 2.1, 2.4), 0.02);
    EXPECT_GT(level(500, 2.1, 2.4), 0.1);
    EXPECT_LT(level(500, 2.7, 3.9) + level(1000, 2.7, 3.9), 0.02);
    EXPECT_LT(level(500, 0.0, 0.9) + level(1000, 0.0, 0.9), 0.02);
}

TEST(Export, BadInputEndsWithAClearMessageAndNoFile) {
    QTemporaryDir dir;
    const wire::Bytes whole = lesson().bytes();
    const auto write = [&](const QString& name, const wire::Bytes& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return f.fileName();
    };
    const QString good = write(QStringLiteral("good.al7"), whole);
    struct Case {
        const char* what;
        QString recording;
        QString video;
        QString message;
    };
    const Case cases[] = {
        {"not a recording", write(QStringLiteral("notes.txt"), whole), dir.filePath(QStringLiteral("a.mp4")),
         QStringLiteral("Unknown file extension (.txt)")},
        {"too short", write(QStringLiteral("short.al7"), wire::Bytes(whole.begin(), whole.begin() + 800)),
         dir.filePath(QStringLiteral("b.mp4")), QStringLiteral("too short")},
        {"missing recording", dir.filePath(QStringLiteral("gone.al7")), dir.filePath(QStringLiteral("c.mp4")),
         QStringLiteral("cannot be located")},
        {"missing folder", good, dir.filePath(QStringLiteral("no/such/folder/d.mp4")),
         QStringLiteral("does not exist")},
        {"folder nobody may write", good, QStringLiteral("/proc/aulora-e.mp4"),
         QStringLiteral("Cannot write in the folder /proc")},
    };
    for (const Case& c : cases) {
        const TRun run = runExport({c.recording, c.video});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.video)) << c.what;
    }
    // Nothing half-written is left beside them either.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Export, ADamagedRecordingIsExportedAsFarAsItCanBeReadAndSaysWhereItStopped) {
    QTemporaryDir dir;
    wire::Bytes bytes = lesson().bytes();
    // Cut in the middle of the stroke's record, three seconds in.
    bytes.resize(lessonStart().bytes().size() + 30);
    const QString recording = dir.filePath(QStringLiteral("cut.al7"));
    QFile f(recording);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    f.close();
    const QString video = dir.filePath(QStringLiteral("cut.mp4"));
    const TRun run = runExport({recording, video});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be read after 0:00:02"))) << run.err.toStdString();
    const auto facts = probe(video);
    ASSERT_TRUE(facts);
    EXPECT_NEAR(facts->seconds, 2.5, 0.15);
}

TEST(Export, CtrlCLeavesNoFileBehind) {
    QTemporaryDir dir;
    // Ten minutes of talk take long enough to be interrupted.
    TRecordingBuilder b;
    b.roomEntry(kPcm8k).add(code(Msg::msgBoardList), 0, recording_testing::boardList(1, "Board"));
    for (int tenth = 0; tenth < 6000; ++tenth)
        talk(b, 7, 440, tenth / 10.0);
    const QString recording = b.writeTo(dir.filePath(QStringLiteral("long.al7")));
    const QString video = dir.filePath(QStringLiteral("long.mp4"));
    QProcess process;
    process.start(testing_support::RoomServerProcess::binary(QStringLiteral("aulora-export")),
                  {QStringLiteral("--progress-lines"), recording, video});
    ASSERT_TRUE(process.waitForStarted());
    QString out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += QString::fromUtf8(process.readAllStandardOutput());
            return out.contains(QStringLiteral("progress")) || process.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(process.state(), QProcess::Running) << "the export ended before it could be interrupted";
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("interrupted")));
    EXPECT_FALSE(QFile::exists(video));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}
