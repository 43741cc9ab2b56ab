// The sharing windows offscreen: the viewer's fit arithmetic, floating and docking, the tool strip; the
// sharer's control bar and participants window; the banner; the "Share Screen" dialog's area selection. With
// AULORA_SCREENSHOT_DIR set, each window is saved there for a look.

#include "ShareTestKit.h"

#include "appshare/FrameCodec.h"
#include "appshare/ui/AppShareControl.h"
#include "appshare/ui/AppShareViewWindow.h"
#include "appshare/ui/AttendeeSelect.h"
#include "appshare/ui/ControlBanner.h"
#include "appshare/ui/SharePicture.h"
#include "appshare/ui/ShareScreenDialog.h"
#include "protocol/MessageCatalogue.h"
#include "support/Screenshot.h"
#include "support/WindowChecks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace sharetest;
using namespace appshare::ui;

using testing_support::saveShot;

namespace {

// A session of its own that another participant (99) shares with: its StartShare and key frame go straight into
// the dispatcher, as the server would relay them.
struct ViewerRig {
    ViewerRig() : client(QString()), view(std::make_unique<TSharingView>()) {
        share = &client.tdm().addSubsystem<appshare::TAppShareSession>(client.tdm(), nullptr, nullptr);
        viewer = std::make_unique<TfrmAppShareViewWindow>(*share, *view);
    }

    void deliver(std::uint16_t code, const wire::Bytes& payload, std::int32_t from = 99) {
        auto h = wire::buildHeader(code, from, 0);
        h.length = static_cast<std::int32_t>(payload.size());
        client.tdm().dispatcher().dispatch(h, std::make_shared<wire::Bytes>(wire::buildFrame(h, payload)));
    }

    // A 1024 x 768 share of a test picture, shown with its key frame.
    void startShare() {
        wire::ShareInfo info = wire::ShareInfo::withDefaults();
        info.setSharerId(99);
        info.setSharerName("Dr. Helen Ward");
        info.setTitle("Desktop");
        info.setPixelFormat(wire::kPixels24);
        info.setFrameSize(1024, 768);
        wire::ByteWriter w;
        info.write(w);
        w.u8(1);
        deliver(wire::code(wire::Msg::StartShare), w.buffer());
        const QImage screen = testScreen(QSize(1024, 768), 3).convertToFormat(QImage::Format_RGB32);
        appshare::TFrameBitmap b;
        b.reset(wire::kPixels24, 1024, 768);
        b.putBgrx(0, 0, screen.constBits(), std::size_t(screen.bytesPerLine()), 1024, 768);
        wire::Bytes body;
        appshare::TFrameEncoder().encode(wire::kPixels24, b, false, 5, body);
        wire::FrameHeader h;
        h.setKeyFrame(true);
        h.setBodyBytes(static_cast<std::int32_t>(body.size()));
        wire::ByteWriter f;
        h.write(f);
        f.bytes(body);
        deliver(wire::code(wire::Msg::ScreenFrame), f.buffer());
    }

    testing_support::SessionClient client;
    appshare::TAppShareSession* share = nullptr;
    std::unique_ptr<TSharingView> view;
    std::unique_ptr<TfrmAppShareViewWindow> viewer;
};

QRgb pixelAt(QWidget& w, QPoint p) {
    return w.grab().toImage().pixel(p);
}

} // namespace

TEST(ShareWindows, TheViewerFitsTheFrameAndDocksWhenClosedFloating) {
    ViewerRig rig;
    // Fit to Window while no share runs only sets the mode.
    rig.viewer->showOriginalSize();
    EXPECT_FALSE(rig.viewer->fitMode());
    rig.view->resize(1400, 640);
    rig.view->show();
    rig.startShare();
    ASSERT_EQ(rig.share->lastAppliedFrame(), 0);
    EXPECT_TRUE(rig.viewer->fitMode()); // every session starts fitted
    QApplication::processEvents();

    // A 4:3 frame in a wide window: full height at the left, gray on the right.
    TSharePicture* picture = rig.viewer->picture();
    const QSize shown = picture->displayedSize();
    EXPECT_EQ(shown.height(), picture->height());
    EXPECT_EQ(shown.width(), appshare::roundEven(1024.0 * picture->height() / 768.0));
    EXPECT_EQ(pixelAt(*picture, QPoint(shown.width() + 5, 10)), qRgb(0x80, 0x80, 0x80));
    EXPECT_NE(pixelAt(*picture, QPoint(shown.width() - 5, 10)), qRgb(0x80, 0x80, 0x80));
    saveShot(*rig.view, QStringLiteral("viewer-docked-fit.png"));

    // A pause shows in the title; a refusal of the own request leaves the running share alone.
    rig.deliver(wire::code(wire::Msg::ShareState), {wire::kSharePaused});
    EXPECT_EQ(rig.share->viewTitle(), QStringLiteral("Dr. Helen Ward sharing Desktop (PAUSED)"));
    auto refusal = wire::buildHeader(wire::code(wire::Msg::StartShare), 0, 0);
    refusal.status = 43;
    rig.client.tdm().dispatcher().dispatch(refusal, std::make_shared<wire::Bytes>(refusal.bytes()));
    EXPECT_TRUE(rig.share->viewing());
    EXPECT_EQ(rig.share->shareState(), wire::kSharePaused);

    rig.viewer->showOriginalSize();
    EXPECT_EQ(picture->size(), QSize(1024, 768));
    EXPECT_EQ(picture->displayedSize(), QSize(1024, 768));
    rig.viewer->fitToWindow();

    rig.viewer->FloatViewer();
    EXPECT_TRUE(rig.viewer->floating());
    EXPECT_TRUE(rig.viewer->isWindow());
    EXPECT_TRUE(rig.view->notesVisible());
    saveShot(*rig.view, QStringLiteral("sharing-view-while-floating.png"));
    rig.viewer->close(); // docks instead of closing
    EXPECT_FALSE(rig.viewer->floating());
    EXPECT_EQ(rig.viewer->parentWidget(), rig.view.get());
    EXPECT_FALSE(rig.view->notesVisible());
    EXPECT_EQ(rig.share->lastAppliedFrame(), 0); // still showing the session

    QLabel* hide = nullptr;
    for (QLabel* l : rig.viewer->findChildren<QLabel*>())
        if (l->text().contains(QStringLiteral("Hide This Toolbox")))
            hide = l;
    ASSERT_TRUE(hide);
    emit hide->linkActivated(QStringLiteral("#"));
    EXPECT_FALSE(rig.viewer->toolStripVisible());

    // The share ends: the viewer stays docked and empty.
    rig.deliver(wire::code(wire::Msg::StopShare), {});
    EXPECT_EQ(rig.share->picture(), nullptr);
    EXPECT_FALSE(rig.viewer->floating());
}

TEST(ShareWindows, TheViewerForwardsTheMouseOnlyOverTheFrame) {
    ViewerRig rig;
    rig.view->resize(1400, 640);
    rig.view->show();
    rig.startShare();
    std::vector<wire::InputRecord> sent;
    TSharePicture* picture = rig.viewer->picture();
    picture->setForwarding([&](const wire::InputRecord& r) { sent.push_back(r); });
    QApplication::processEvents();
    const QSize shown = picture->displayedSize();
    QTest::mouseMove(picture, QPoint(shown.width() + 20, 30)); // over the gray
    QTest::mouseMove(picture, QPoint(shown.width() / 2, shown.height() / 2));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(shown.width() / 2, shown.height() / 2));
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().flags(), 0x8001);
    EXPECT_NEAR(sent.front().x(), 32768, 100);
    EXPECT_EQ(sent[sent.size() - 2].flags(), 0x8002);
    EXPECT_EQ(sent.back().flags(), 0x8004);
}

TEST(ShareWindows, ControlBarParticipantsWindowAndBanner) {
    TfrmAppShare_Control bar;
    bar.ShowControlBar();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(bar.y(), 0);
    EXPECT_EQ(bar.x(), area.left() + area.width() - bar.width());
    saveShot(bar, QStringLiteral("control-bar.png"));
    bar.toggleSlide();
    EXPECT_TRUE(bar.slidOut());
    EXPECT_GT(bar.x(), area.left() + area.width() - bar.width());
    bar.toggleSlide();
    EXPECT_EQ(bar.x(), area.left() + area.width() - bar.width());

    // The participants window borrows the list and gives it back; opening it again closes it.
    QWidget home;
    auto* homeLayout = new QVBoxLayout(&home);
    auto* list = new QListWidget(&home);
    list->addItems({QStringLiteral("Dr. Helen Ward"), QStringLiteral("Ana Lima"), QStringLiteral("Tom Becker")});
    homeLayout->addWidget(list);
    TfrmAttendeeSelect select;
    int closed = 0;
    QObject::connect(&select, &TfrmAttendeeSelect::closed, [&] { ++closed; });
    select.toggle(list, QRect(area.right() - 300, 40, 300, 300));
    EXPECT_TRUE(select.isVisible());
    EXPECT_NE(list->parentWidget(), &home);
    EXPECT_FALSE(select.controlButtonsVisible());
    select.setControlButtonsVisible(true);
    saveShot(select, QStringLiteral("participants-window.png"));
    select.toggle(list, QRect());
    EXPECT_FALSE(select.isVisible());
    EXPECT_EQ(list->parentWidget(), &home);
    EXPECT_EQ(closed, 1);

    TControlBanner banner;
    int takeBack = 0;
    QObject::connect(&banner, &TControlBanner::takeBackClicked, [&] { ++takeBack; });
    banner.showController(QStringLiteral("Ana Lima"));
    EXPECT_EQ(banner.text(), QStringLiteral("Your screen is controlled by Ana Lima"));
    saveShot(banner, QStringLiteral("control-banner.png"));
    QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(takeBack, 1);
    banner.showController({});
    EXPECT_FALSE(banner.isVisible());
}

TEST(ShareWindows, TheDialogBuildsTheRecordFromADragOnThePreview) {
    auto screen = std::make_shared<platform::PictureScreenGrabber>(testScreen(QSize(1280, 1024), 6));
    TfrmNewAppShareSettings dialog(screen, 1);
    dialog.setSharer(7, "Dr. Helen Ward");
    std::optional<wire::ShareInfo> started;
    QObject::connect(&dialog, &TfrmNewAppShareSettings::startRequested,
                     [&](const wire::ShareInfo& info, const appshare::TShareChoice&) { started = info; });
    dialog.show();
    auto* area = dialog.findChildren<QRadioButton*>().at(1);
    area->setChecked(true);
    TSharePreview* preview = dialog.preview();
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseMove(preview, QPoint(120, 90));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(200, 150));
    ASSERT_TRUE(preview->selection());
    saveShot(dialog, QStringLiteral("share-screen-dialog.png"));
    dialog.start();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->shareType(), wire::ShareInfo::Area);
    EXPECT_EQ(QRect(started->captureLeft(), started->captureTop(), started->captureWidth(), started->captureHeight()),
              QRect(160, 128, 640, 512));
    EXPECT_EQ(started->sharerId(), 7);
    EXPECT_FALSE(dialog.isVisible());

    // A drag narrower than 20 preview pixels is discarded; Start then says the area is too small and stays open.
    dialog.show();
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(25, 100));
    EXPECT_FALSE(preview->selection());
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("Area too small!")))
                    shown = l->text();
            box->close();
        }
    });
    started.reset();
    dialog.start();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Area too small!")));
    EXPECT_FALSE(started);
    EXPECT_TRUE(dialog.isVisible());
}

// Under the build's pseudo-translation every sharing window shows translated texts with room for them, and every
// control has a name a screen reader reads out.
TEST(ShareWindows, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    using testing_support::expectReadyForTranslation;
    TfrmAppShare_Control bar;
    expectReadyForTranslation(bar, QStringLiteral("control-bar-pseudo.png"));
    TfrmAttendeeSelect select;
    select.setControlButtonsVisible(true);
    expectReadyForTranslation(select, QStringLiteral("participants-window-pseudo.png"));
    TControlBanner banner;
    banner.showController(QStringLiteral("Ana Lima"));
    expectReadyForTranslation(banner, QStringLiteral("control-banner-pseudo.png"));
    TfrmNewAppShareSettings dialog(std::make_shared<platform::PictureScreenGrabber>(testScreen(QSize(1280, 1024), 6)),
                                   1);
    expectReadyForTranslation(dialog, QStringLiteral("share-screen-dialog-pseudo.png"));

    ViewerRig rig;
    rig.startShare();
    // The viewer may be made smaller than its tool strip; at a main window's width the strip fits.
    rig.view->setMinimumSize(1100, 700);
    expectReadyForTranslation(*rig.view, QStringLiteral("share-viewer-pseudo.png"));
}

// The scaling links are commands a keyboard reaches: Tab stops at each, Enter or Space follows it, and a screen
// reader reads its caption; so is the note that docks a floating viewer.
TEST(ShareWindows, TheKeyboardReachesAndFollowsTheScalingLinks) {
    ViewerRig rig;
    rig.view->resize(1100, 640);
    rig.view->show();
    rig.startShare();
    QApplication::setActiveWindow(rig.view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.view.get()));
    const QStringList missed = testing_support::unreachedByTab(*rig.view);
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
    const auto link = [&](const char* name) { return rig.view->findChild<QLabel*>(QLatin1String(name)); };
    ASSERT_NE(link("originalSizeLink"), nullptr);
    EXPECT_EQ(testing_support::accessibleNameOf(link("originalSizeLink")), "Show Original Size");

    QTest::keyClick(link("originalSizeLink"), Qt::Key_Space);
    EXPECT_FALSE(rig.viewer->fitMode());
    QTest::keyClick(link("fitToWindowLink"), Qt::Key_Return);
    EXPECT_TRUE(rig.viewer->fitMode());
    QTest::keyClick(link("floatLink"), Qt::Key_Enter);
    ASSERT_TRUE(rig.viewer->floating());
    EXPECT_EQ(testing_support::accessibleNameOf(rig.viewer->findChild<QLabel*>(QStringLiteral("floatLink"))), "Dock");
    QSignalSpy dock(rig.view.get(), &TSharingView::dockRequested);
    QTest::keyClick(link("dockLink"), Qt::Key_Space);
    EXPECT_EQ(dock.size(), 1);
    rig.viewer->DockViewer();
    QTest::keyClick(link("hideToolboxLink"), Qt::Key_Space);
    EXPECT_FALSE(rig.viewer->toolStripVisible());
}
