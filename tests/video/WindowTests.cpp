// The video windows: their sizes and menus, what they show while starting and failing, the close delay, one
// window per watched participant, the camera test and the notice. With AULORA_SCREENSHOT_DIR set, each window is
// saved there as it looks.

#include "CodecStream.h"

#include "support/Screenshot.h"
#include "support/SessionClient.h"
#include "support/WindowChecks.h"
#include "ui/NoticePanel.h"
#include "video/VideoSession.h"
#include "video/VideoTexts.h"
#include "video/ui/VideoPicture.h"
#include "video/ui/VideoWindow.h"
#include "video/ui/VideoWindows.h"
#include "video/ui/WebCamPreview.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace video;
using namespace video::ui;
using testing_support::saveShot;
using testing_support::SessionClient;
using testing_support::waitUntil;

namespace {

// Drives the video windows as a user would and checks their sizes, titles, menus, messages,
// self-closing and readiness for translation, saving screenshots along the way. menuItem looks up
// a menu action by its exact text and returns null when none matches, which the tests turn into
// assertion failures. TFedViewer wraps a viewing window whose viewer has been given a 320 x 240
// description and is then fed frames of the pattern stream. Windows that close themselves are held
// through QPointer, so the tests can wait for the pointer to turn null once the window is deleted.
QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A viewer window fed by the test: the description, then frames of the pattern.
struct TFedViewer {
    // This is an H264 pattern of 320 x 240 with a key frame every second frame, matching the 2 in
    // the description below.
    videotest::TPatternStream stream{wire::fourcc("H264"), 320, 240, 2, 30000};
    QPointer<TfrmVideo> window = new TfrmVideo;

    TFedViewer() {
        window->setNameLabel(QStringLiteral("Demo Moderator"));
        // The viewer is for user 7, which viewedUser() later reports.
        window->StartViewing(std::make_unique<TVideoViewer>(TVideoChannelConfig{}, 7, 7168));
        const auto info = wire::VideoInfoRecord::describe(stream.output, 10, 2);
        // Status 0 with the description starts the decoder, so frames can follow; 10 and 2 are the
        // rate and the key-frame interval.
        window->viewer()->onDescription(0, &info);
    }
    // If the window has already deleted itself, the QPointer is null and delete does nothing.
    ~TFedViewer() { delete window; }

    // Each frame is delivered with status 0, and no sequence is set on its record.
    void frame(std::uint32_t n) {
        const auto f = stream.encode(n);
        wire::VideoFrameView view;
        view.record.setKeyFrame(f.keyFrame);
        view.record.setDataSize(std::int32_t(f.data.size()));
        view.data = f.data;
        window->viewer()->onFrame(0, &view);
    }
};

} // namespace

TEST(VideoWindow, ViewerSizesFollowTheStreamAndTheSizeMenu) {
    TFedViewer v;
    TfrmVideo& w = *v.window;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Live Video");
    // The window is the picture plus 20 wide and 50 high, so 320 x 240 becomes 340 x 290.
    EXPECT_EQ(w.size(), QSize(340, 290)); // the stream's 320 x 240 and the border and bar
    EXPECT_EQ(w.linkText(), "Window Size");
    EXPECT_EQ(w.viewedUser(), 7);
    for (std::uint32_t n = 0; n < 20; ++n)
        v.frame(n);
    // Once frames are shown, neither the message panel nor the corner label remains.
    EXPECT_FALSE(w.messageShown());
    EXPECT_FALSE(w.picture()->labelVisible());
    saveShot(w, "video-viewer.png");

    const struct {
        const char* item;
        QSize client;
    } sizes[] = {{"Very Small (80 x 60)", {100, 110}},
                 {"Small Size (160 x 120)", {180, 170}},
                 {"Middle Size (320 x 240)", {340, 290}},
                 {"Large Size (640 x 480)", {660, 530}},
                 {"Original Size", {340, 290}}};
    // Each preset adds the same 20 x 50 to its picture size: 80 x 60 gives 100 x 110, and Original
    // Size returns to the stream's 320 x 240.
    for (const auto& s : sizes) {
        QAction* item = menuItem(w.sizeMenu(), QString::fromLatin1(s.item));
        ASSERT_TRUE(item) << s.item;
        item->trigger();
        EXPECT_EQ(w.size(), s.client) << s.item;
    }
    menuItem(w.sizeMenu(), QStringLiteral("Very Small (80 x 60)"))->trigger();
    saveShot(w, "video-viewer-very-small.png");
    menuItem(w.sizeMenu(), QStringLiteral("Close"))->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST(VideoWindow, MessagesTakeThePanelOrTheCornerLabel) {
    TfrmVideo w;
    w.show();
    // Kind 0 puts a plain message in the panel and kind 1 an alert. Kind 2 moves the text to the
    // corner label and hides the panel, and kind 3 hides the label.
    w.ShowVideoMessage(0, QString::fromLatin1(texts::kCommunicatingWithVideoServer));
    EXPECT_TRUE(w.messageShown());
    EXPECT_FALSE(w.messageIsAlert());
    saveShot(w, "video-message.png");
    w.ShowVideoMessage(1, QString::fromLatin1(texts::kVideoNotAvailable));
    EXPECT_TRUE(w.messageIsAlert());
    EXPECT_EQ(w.messageText(), texts::kVideoNotAvailable);
    saveShot(w, "video-alert.png");
    w.ShowVideoMessage(2, QStringLiteral("Receiving..."));
    EXPECT_FALSE(w.messageShown());
    EXPECT_TRUE(w.picture()->labelVisible());
    EXPECT_EQ(w.picture()->label(), "Receiving...");
    w.ShowVideoMessage(3);
    EXPECT_FALSE(w.picture()->labelVisible());
}

// Status 47: "Video stopped!", and the window closes itself 2.5 s later (not before).
TEST(VideoWindow, AnEndedBroadcastClosesTheWindowAfterItsDelay) {
    TFedViewer v;
    v.window->show();
    v.frame(0);
    QElapsedTimer clock;
    clock.start();
    // Status 47 shows the stopped text and starts the close delay; when it runs out the window is
    // deleted, which nulls the QPointer.
    v.window->viewer()->onFrame(wire::kVideoBroadcastEnded, nullptr);
    EXPECT_EQ(v.window->messageText(), texts::kVideoStopped);
    EXPECT_TRUE(v.window->closing());
    ASSERT_TRUE(waitUntil([&] { return v.window.isNull(); }, 10000));
    // The elapsed time may fall up to 10 ms below kCloseDelayMs.
    EXPECT_GE(clock.elapsed(), TfrmVideo::kCloseDelayMs - 10);
}

TEST(VideoWindows, OneWindowPerParticipantAndAMissingCodecIsNamed) {
    SessionClient client{QString()};
    auto& tdm = client.tdm();
    auto& session = tdm.addSubsystem<TVideoSession>(tdm);
    QWidget owner;
    TVideoWindows windows(tdm, session, &owner);

    // Nothing listens here, so each viewer ends with the connection failure and closes itself.
    TfrmVideo* first = windows.viewWebcam(12, QStringLiteral("Ann"));
    TfrmVideo* again = windows.viewWebcam(12, QStringLiteral("Ann"));
    // Asking again for the same participant returns the existing window rather than a second one.
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->nameLabel(), "Ann");
    windows.viewWebcam(13, QStringLiteral("Ben"));
    // Two participants give two windows; the repeated request for 12 added none.
    EXPECT_EQ(windows.windows().size(), 2u);
    // The connection attempt fails because nothing listens, and the window starts closing with the
    // connect-failure text.
    ASSERT_TRUE(waitUntil([&] { return first->closing(); }));
    EXPECT_EQ(first->messageText(), texts::kViewerConnectFailed);
    // The windows leave the list as they close, so the test waits for it to empty.
    windows.closeAll();
    ASSERT_TRUE(waitUntil([&] { return windows.windows().empty(); }));

    // A compressor that cannot be made: the red text, the settings, and the window closes.
    for (const char* code : {"WMV3", "XVID"}) {
        // startWebcam takes the default compressor from the settings, so each code is set before
        // the start.
        tdm.settings().DefaultVideoCompressor = wire::fourcc({code[0], code[1], code[2], code[3], 0});
        int settingsRequests = 0;
        const auto c = QObject::connect(&windows, &TVideoWindows::settingsRequested, [&] { ++settingsRequests; });
        QPointer<TfrmVideo> own = windows.startWebcam();
        ASSERT_TRUE(own);
        EXPECT_EQ(own->mode(), TfrmVideo::Mode::Broadcaster);
        EXPECT_EQ(own->nameLabel(), "My cam");
        EXPECT_EQ(own->linkText(), "Stop");
        EXPECT_EQ(own->messageText(), texts::missingCodecText(tdm.settings().DefaultVideoCompressor));
        EXPECT_TRUE(own->messageIsAlert());
        // The failure asks for the settings once, through the windows' settingsRequested signal.
        EXPECT_EQ(settingsRequests, 1);
        if (std::string_view(code) == "WMV3")
            saveShot(*own, "video-missing-codec.png");
        ASSERT_TRUE(waitUntil([&] { return own.isNull(); }, 10000));
        // The lambda refers to this iteration's counter, so the connection is cut before that
        // counter goes out of scope.
        QObject::disconnect(c);
    }
}

// The own camera before the connection answers: the preview shows at the frame size with the red camera and its
// menu.
TEST(VideoWindow, TheBroadcasterPreviewsTheCameraAtTheFrameSize) {
    TBroadcastSettings settings;
    settings.frameWidth = 320;
    settings.frameHeight = 240;
    // The test pattern camera supplies pictures without a real device.
    settings.camera = platform::kTestPatternCamera;
    QPointer<TfrmVideo> w = new TfrmVideo;
    w->setNameLabel(QStringLiteral("My cam"));
    w->StartBroadcast(
        std::make_unique<TVideoBroadcast>(TVideoChannelConfig{}, settings, platform::makeTestPatternCameraBackend()));
    w->show();
    EXPECT_EQ(w->windowTitle(), "Video Preview");
    // The preview has the frame size plus the same 20 x 50 for the border and bar.
    EXPECT_EQ(w->size(), QSize(340, 290));
    EXPECT_TRUE(w->cameraButton()->isVisible());
    ASSERT_TRUE(menuItem(w->cameraMenu(), QStringLiteral("Make the preview window smaller")));
    menuItem(w->cameraMenu(), QStringLiteral("Make the preview window smaller"))->trigger();
    // Smaller gives the 80 x 60 preset, which is 100 x 110 with the frame.
    EXPECT_EQ(w->size(), QSize(100, 110));
    menuItem(w->cameraMenu(), QStringLiteral("Restore the original size"))->trigger();
    EXPECT_EQ(w->size(), QSize(340, 290));
    // Nothing answers on the empty address: the connection failure shows, in red.
    ASSERT_TRUE(waitUntil([&] { return w->messageText() == texts::kBroadcastConnectFailed; }));
    saveShot(*w, "video-broadcaster-failed.png");
    w->close();
}

TEST(WebCamPreview, ShowsTheNamedCameraOrSaysItDidNotRespond) {
    // This is the system camera backend, yet the test pattern camera is still found by name below,
    // while "No Such Camera" is not.
    QPointer<TfrmWebCamPreview> preview = new TfrmWebCamPreview(platform::makeSystemCameraBackend());
    preview->show();
    preview->preview(QStringLiteral("No Such Camera"));
    // The failure shows a two-line status text.
    EXPECT_EQ(preview->statusText(), "The webcam did not respond.\r\n It may be in use by another application.");
    saveShot(*preview, "webcam-preview-failed.png");
    preview->preview(QString::fromLatin1(platform::kTestPatternCamera));
    // The status text clears once the camera answers.
    ASSERT_TRUE(waitUntil([&] { return preview->statusText().isEmpty(); }));
    EXPECT_TRUE(preview->previewing());
    EXPECT_EQ(preview->cameraName(), platform::kTestPatternCamera);
    // 200 ms of preview pass before the screenshot is taken.
    QTest::qWait(200);
    saveShot(*preview, "webcam-preview.png");
    preview->close();
    // Closing deletes the preview, which nulls the QPointer.
    EXPECT_TRUE(waitUntil([&] { return preview.isNull(); }));
}

TEST(NoticePanel, ShowsItsTextsAndClosesItselfWhenClicked) {
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    QPointer<::ui::TNoticePanel> panel = ::ui::TNoticePanel::showNotice(
        QStringLiteral("Demo Moderator started a webcam"),
        QStringLiteral("Click the small red cam next to the name to watch the stream."), icon, QPoint(20, 30));
    // The panel takes a fixed 250 x 60 size and sits at the point it was given.
    EXPECT_EQ(panel->size(), QSize(250, 60));
    EXPECT_EQ(panel->pos(), QPoint(20, 30));
    EXPECT_EQ(panel->title(), "Demo Moderator started a webcam");
    saveShot(*panel, "notice-panel.png");
    // A click closes the panel, and it deletes itself.
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }));
}

// Under the build's pseudo-translation every video window shows translated texts with room for them, and every
// control has a name a screen reader reads out.
TEST(VideoWindows, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    using testing_support::expectReadyForTranslation;
    TfrmVideo viewer;
    viewer.setNameLabel(QStringLiteral("Ann"));
    // Kind 1 is an alert, so the red message text is part of what is checked.
    viewer.ShowVideoMessage(int(TVideoMessageKind::Alert), QString::fromLatin1(texts::kVideoNotAvailable));
    expectReadyForTranslation(viewer, QStringLiteral("video-window-pseudo.png"),
                              testing_support::widgetsShowing(viewer, {"Ann"}));
    // Every action text of both menus must come out translated.
    for (QMenu* menu : {viewer.sizeMenu(), viewer.cameraMenu()})
        EXPECT_TRUE(testing_support::untranslatedTexts(*menu).isEmpty())
            << testing_support::untranslatedTexts(*menu).join(u'\n').toStdString();

    TfrmWebCamPreview preview(platform::makeSystemCameraBackend());
    preview.preview(QStringLiteral("No Such Camera"));
    expectReadyForTranslation(preview, QStringLiteral("webcam-preview-pseudo.png"),
                              testing_support::widgetsShowing(preview, {"No Such Camera"}));
}
