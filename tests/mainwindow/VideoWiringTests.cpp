// Webcam video in the main window, between two clients in a room of aulora-roomd: the "Webcam" action only for
// who may broadcast, the camera mark, the chat lines and the notice of 107 and 108, the participant's video opened
// from the list once, and every video window closed when the connection is lost. With AULORA_SCREENSHOT_DIR set,
// the watching member's screen is saved there for a look.

#include "WindowFixture.h"

#include "app/VideoWiring.h"
#include "platform/camera/Camera.h"
#include "session/Participants.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "ui/NoticePanel.h"
#include "video/ui/VideoWindow.h"
#include "video/ui/VideoWindows.h"

#include <QAction>
#include <QPointer>

using namespace app;
using namespace testing_support;

namespace {

// A client as the program assembles it for video: the main window, the participant list, the video wiring.
struct Member {
    explicit Member(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())) {
        session::ui::addSessionIcons(icons);
        list = std::make_unique<session::ui::TfrmUserList>(participants.model(), icons);
        window.setParticipantList(list.get(), &participants.model());
        window.attach(client.tdm());
        video = std::make_unique<TVideoWiring>(client.tdm(), window, participants, *list, icons);
        client.tdm().hooks().addSystemChatLine = [this](const QString& label, const QString& text, std::uint32_t) {
            lines << label + u'|' + text;
        };
    }
    std::int32_t id() { return client.tdm().ownUserId(); }
    session::TUserNode* entry(std::int32_t user) { return participants.model().findParticipant(user); }
    QAction* action(MainAction a) { return window.action(a); }

    SessionClient client;
    session::TParticipants& participants;
    TfAuloraMain window;
    session::ui::TImageList icons;
    std::unique_ptr<session::ui::TfrmUserList> list;
    std::unique_ptr<TVideoWiring> video;
    QStringList lines;
};

std::vector<ui::TNoticePanel*> notices() {
    std::vector<ui::TNoticePanel*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<ui::TNoticePanel*>(w); n && n->isVisible())
            found.push_back(n);
    return found;
}

} // namespace

TEST(VideoWiring, AWebcamIsAnnouncedWatchedAndEndedAcrossTwoClients) {
    platform::setCameraBackend(platform::makeTestPatternCameraBackend());
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Member mod(server.joinLink(0));
    Member ann(server.joinLink(1));
    ASSERT_TRUE(mod.client.enterRoom());
    ASSERT_TRUE(ann.client.enterRoom());
    ASSERT_TRUE(waitUntil([&] { return mod.entry(ann.id()) && ann.entry(mod.id()); }));

    // The demo room lets moderators broadcast; a participant may not.
    ASSERT_TRUE(waitUntil([&] { return mod.action(MainAction::Webcam)->isEnabled(); }));
    EXPECT_FALSE(ann.action(MainAction::Webcam)->isEnabled());
    EXPECT_FALSE(ann.action(MainAction::ViewWebCam)->isEnabled());
    ann.participants.model().select(ann.entry(mod.id()));
    EXPECT_TRUE(ann.action(MainAction::ViewWebCam)->isEnabled());

    mod.action(MainAction::Webcam)->trigger();
    ASSERT_EQ(mod.video->windows().windows().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return ann.entry(mod.id())->cameraStatus() == session::TCameraStatus::csBroadcast; }));
    EXPECT_FALSE(mod.action(MainAction::Webcam)->isEnabled()) << "one own broadcast at a time";
    const QString name = ann.entry(mod.id())->userName();
    EXPECT_TRUE(ann.lines.contains("System|" + name +
                                   " started a webcam. To watch the user's video stream click on the red camera image "
                                   "next to the user's name."));
    const auto shown = notices();
    ASSERT_EQ(shown.size(), 1u) << "the broadcaster itself gets no notice";
    EXPECT_EQ(shown.front()->title(), name + " started a webcam");
    EXPECT_EQ(shown.front()->text(), "Click the small red cam next to the name to watch the stream.");

    // Watching twice opens one window.
    ann.action(MainAction::ViewWebCam)->trigger();
    ann.action(MainAction::ViewWebCam)->trigger();
    ASSERT_EQ(ann.video->windows().windows().size(), 1u);
    QPointer<video::ui::TfrmVideo> watching = ann.video->windows().windows().front();
    EXPECT_EQ(watching->nameLabel(), name);
    ASSERT_TRUE(waitUntil([&] { return watching->viewer()->framesShown() > 3; }, 15000));
    if (qEnvironmentVariableIsSet("AULORA_SCREENSHOT_DIR")) {
        // The picture a few seconds in, once the rate control has settled, beside the watcher's main window.
        ann.window.show();
        waitUntil([&] { return watching->viewer()->framesShown() > 30; }, 15000);
        saveScreenShot("video-in-the-room.png");
    }

    // "Stop": the mark goes, the line says so, the viewer closes itself.
    mod.video->windows().windows().front()->close();
    ASSERT_TRUE(waitUntil([&] { return ann.entry(mod.id())->cameraStatus() != session::TCameraStatus::csBroadcast; }));
    EXPECT_TRUE(ann.lines.contains("System|" + name + " - webcam stopped."));
    EXPECT_TRUE(waitUntil([&] { return watching.isNull(); }));
    EXPECT_TRUE(waitUntil([&] { return mod.action(MainAction::Webcam)->isEnabled(); }));

    // A lost connection closes every video window.
    mod.action(MainAction::Webcam)->trigger();
    ann.video->viewWebcam(ann.entry(mod.id()));
    ASSERT_EQ(ann.video->windows().windows().size(), 1u);
    server.stop();
    EXPECT_TRUE(waitUntil([&] { return ann.video->windows().windows().empty(); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return mod.video->windows().windows().empty(); }, 15000));
    for (ui::TNoticePanel* n : notices())
        n->close();
}
