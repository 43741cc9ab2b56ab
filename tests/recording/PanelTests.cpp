// The recording panel of a moderator in the demo room of a real server: its buttons follow the recorder, and each
// answer of the server is told in a notice.

#include "recording/RecorderControl.h"
#include "recording/ui/RecordingPanel.h"

#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "support/SessionClient.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace recording;
using testing_support::RoomServerProcess;
using testing_support::SessionClient;
using testing_support::waitUntil;

TEST(RecordingPanel, AModeratorStartsPausesAndStopsTheServersRecorder) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient mod(server.joinLink(0));
    auto& recorder = mod.tdm().addSubsystem<TRecorderControl>(mod.tdm());
    ASSERT_TRUE(mod.enterRoom());
    // The panel is built only after the room is entered. At first it shows the recorder stopped:
    // stop is checked, and pause and settings are disabled.
    recording::ui::TRecordingPanel panel(recorder, mod.bridge());
    panel.show();
    EXPECT_TRUE(panel.stopButton()->isChecked());
    EXPECT_FALSE(panel.pauseButton()->isEnabled());
    EXPECT_FALSE(panel.settingsButton()->isEnabled());

    // Each notice is closed as it opens; its text is kept.
    QStringList notices;
    QTimer closer;
    // Every 20 ms this looks for a modal TMessageBox. It keeps each non-empty label text with its
    // whitespace simplified, then accepts the box so the test never blocks on it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<::ui::TMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                notices << label->text().simplified();
        box->accept();
    });
    closer.start(20);

    panel.startButton()->click();
    // The start click goes through the server, so the checked start button is asserted only after
    // the recorder reports that it is recording.
    ASSERT_TRUE(waitUntil([&] { return recorder.recording(); }));
    EXPECT_TRUE(panel.startButton()->isChecked());
    EXPECT_TRUE(panel.pauseButton()->isEnabled());
    panel.pauseButton()->click();
    EXPECT_TRUE(panel.pauseButton()->isChecked());
    // The screenshot shows the panel in its paused state.
    testing_support::saveShot(panel, QStringLiteral("recording-panel.png"));

    panel.stopButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !recorder.recording(); }));
    EXPECT_TRUE(panel.stopButton()->isChecked());
    EXPECT_FALSE(panel.pauseButton()->isEnabled());
    EXPECT_FALSE(panel.pauseButton()->isChecked());
    // Notices may arrive after the recorder's state changes, so the test waits for at least two
    // before matching them against the Started and Stopped texts. On failure it prints what was
    // collected.
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 2; })) << notices.join(u'|').toStdString();
    for (const TRecorderNotice notice : {TRecorderNotice::Started, TRecorderNotice::Stopped})
        EXPECT_TRUE(notices.contains(TRecorderControl::noticeText(notice, 0).simplified()))
            << notices.join(u'|').toStdString();
}
