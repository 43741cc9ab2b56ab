// "Export to Video" in the player window: enabled once the recording is all here, it asks for a file and runs
// aulora-export in a dialog that shows its progress, can be cancelled (leaving no file) and says where the video
// is at the end.

#include "platform/audio/FileAudio.h"
#include "recording/Playback.h"
#include "recording/RecordingKit.h"
#include "recording/ui/ExportDialog.h"
#include "recording/ui/PlayerTrack.h"
#include "recording/ui/PlayerWindow.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "support/SessionClient.h"
#include "support/WindowChecks.h"
#include "wire/MessageCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using recording::ui::TExportDialog;
using testing_support::RoomServerProcess;

namespace {

QString exporter() {
    return RoomServerProcess::binary(QStringLiteral("aulora-export"));
}

// A lesson of `seconds`: the board shown and a stroke on it every second.
QString lessonFile(const QTemporaryDir& dir, int seconds) {
    return recording_testing::lesson({.seconds = seconds, .voiceEveryTenths = 2, .strokeEveryTenths = 10})
        .writeTo(dir.filePath(QStringLiteral("lesson.al7")));
}

recording::TPlayback::Options fastOptions() {
    recording::TPlayback::Options options;
    options.audio = platform::makeFileAudioBackend({.paceFactor = 0.01});
    return options;
}

// A 20 s lesson in the player window, playing a hundred times faster than it was recorded.
struct LessonPlayer {
    QTemporaryDir dir;
    QString file = lessonFile(dir, 20);
    testing_support::SessionClient viewer{file};
    recording::TPlayback::Options options = fastOptions();
    recording::TPlayback& playback = viewer.tdm().addSubsystem<recording::TPlayback>(viewer.tdm(), options);
    recording::ui::TfrmPlayer player{playback, options.audio, 0};
};

} // namespace

TEST(ExportDialog, ThePlayerWindowExportsTheRecordingItPlays) {
    LessonPlayer lesson;
    const QTemporaryDir& dir = lesson.dir;
    recording::TPlayback& playback = lesson.playback;
    recording::ui::TfrmPlayer& player = lesson.player;
    EXPECT_FALSE(player.exportAction()->isEnabled());
    QString suggested;
    const QString video = dir.filePath(QStringLiteral("chosen"));
    player.setVideoFileChooser([&](const QString& name) {
        suggested = name;
        return video;
    });
    player.setExportProgram(exporter());
    player.show();
    playback.startFromCommandLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.exportAction()->isEnabled(); }, 10000));

    player.exportAction()->trigger();
    EXPECT_EQ(suggested, dir.filePath(QStringLiteral("lesson.mp4")));
    auto* dialog = player.findChild<TExportDialog*>();
    ASSERT_NE(dialog, nullptr);
    QSignalSpy exported(dialog, &TExportDialog::exported);
    ASSERT_TRUE(exported.wait(120000)) << dialog->statusText().toStdString();
    EXPECT_TRUE(exported.front().front().toBool());
    // A name without an extension gets ".mp4".
    EXPECT_TRUE(QFile::exists(video + QStringLiteral(".mp4")));
    EXPECT_EQ(dialog->statusText(),
              QStringLiteral("The video is ready: ") + QDir::toNativeSeparators(video + QStringLiteral(".mp4")));
    EXPECT_EQ(dialog->progressBar()->value(), dialog->progressBar()->maximum());
    EXPECT_EQ(dialog->button()->text(), QStringLiteral("Close"));
    testing_support::saveShot(*dialog, QStringLiteral("export-done.png"));
}

TEST(ExportDialog, CancelStopsTheExportAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString recording = lessonFile(dir, 1200);
    const QString video = dir.filePath(QStringLiteral("lesson.mp4"));
    TExportDialog dialog(recording, video, nullptr, exporter());
    dialog.show();
    dialog.start();
    // Once its progress shows, as the user would see it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.progressBar()->value() > 0 || !dialog.running(); }, 60000));
    ASSERT_TRUE(dialog.running()) << dialog.statusText().toStdString();
    EXPECT_TRUE(dialog.statusText().contains(QStringLiteral("real time"))) << dialog.statusText().toStdString();
    testing_support::saveShot(dialog, QStringLiteral("export-progress.png"));
    QSignalSpy exported(&dialog, &TExportDialog::exported);
    dialog.button()->click();
    ASSERT_TRUE(exported.wait(30000));
    EXPECT_FALSE(exported.front().front().toBool());
    EXPECT_EQ(dialog.statusText(), QStringLiteral("The export was cancelled; no video was written."));
    EXPECT_FALSE(QFile::exists(video));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ExportDialog, AFailedExportSaysWhy) {
    QTemporaryDir dir;
    TExportDialog dialog(lessonFile(dir, 5), QStringLiteral("/proc/lesson.mp4"), nullptr, exporter());
    QSignalSpy exported(&dialog, &TExportDialog::exported);
    dialog.start();
    ASSERT_TRUE(exported.wait(30000));
    EXPECT_FALSE(exported.front().front().toBool());
    EXPECT_TRUE(
        dialog.statusText().startsWith(QStringLiteral("No video was written: Cannot write in the folder /proc")))
        << dialog.statusText().toStdString();
}

// Under the build's pseudo-translation the player window (with its search panel open) and the export dialog show
// translated texts with room for them and name every control; the play track is reached by Tab and seeks from the
// keyboard. The file names are the user's own.
TEST(ExportDialog, PlayerAndDialogReadyForTranslationAndTheKeyboard) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    LessonPlayer lesson;
    recording::TPlayback& playback = lesson.playback;
    recording::ui::TfrmPlayer& player = lesson.player;
    player.show();
    playback.startFromCommandLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.exportAction()->isEnabled(); }, 10000));
    player.searchAction()->setChecked(true);
    testing_support::expectReadyForTranslation(player, QStringLiteral("player-pseudo.png"));
    testing_support::expectTabReachesAll(player);

    auto* track = player.findChild<recording::ui::TPlayerTrack*>();
    ASSERT_NE(track, nullptr);
    QSignalSpy seeks(track, &recording::ui::TPlayerTrack::seekRequested);
    QTest::keyClick(track, Qt::Key_Home);
    QTest::keyClick(track, Qt::Key_End);
    ASSERT_EQ(seeks.count(), 2);
    EXPECT_EQ(seeks.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(seeks.at(1).at(0).toUInt(), playback.recordCount());

    TExportDialog dialog(lesson.file, lesson.dir.filePath(QStringLiteral("lesson.mp4")), nullptr, exporter());
    testing_support::expectReadyForTranslation(dialog, QStringLiteral("export-dialog-pseudo.png"),
                                               testing_support::widgetsShowing(dialog, {"lesson.mp4"}));
}
