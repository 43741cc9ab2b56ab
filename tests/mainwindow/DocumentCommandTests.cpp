// The main window's document commands on clients in a room of aulora-roomd: "File Transfer" and "Share Docs"
// work with library rights only; "Share Docs" floats the presentations window above the boards.

#include "WindowFixture.h"

#include "app/RoomSession.h"
#include "documents/ui/PresentationsWindow.h"
#include "documents/ui/SharedDocumentsWindow.h"
#include "support/RoomServerProcess.h"

#include <QAction>

using namespace mainwindow_testing;
using namespace app;
using namespace testing_support;

TEST(DocumentCommands, FollowTheLibraryRightsAndOpenTheirWindows) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient moderator(server.joinLink(0));
    SessionClient participant(server.joinLink(1));
    TfAuloraMain moderatorWindow;
    TfAuloraMain participantWindow;
    moderatorWindow.attach(moderator.tdm());
    participantWindow.attach(participant.tdm());
    TRoomSession moderatorSession(moderator.tdm(), moderatorWindow);
    TRoomSession participantSession(participant.tdm(), participantWindow);
    ASSERT_TRUE(moderator.enterRoom());
    ASSERT_TRUE(participant.enterRoom());

    for (MainAction a : {MainAction::FileTransfer, MainAction::ShareDocs}) {
        EXPECT_TRUE(waitUntil([&] { return moderatorWindow.action(a)->isEnabled(); }));
        EXPECT_FALSE(participantWindow.action(a)->isEnabled());
    }
    EXPECT_EQ(moderatorWindow.action(MainAction::ShareDocs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    moderatorWindow.action(MainAction::ShareDocs)->trigger();
    auto* presentations = moderatorWindow.findChild<documents::ui::TfrmPresentations*>();
    ASSERT_NE(presentations, nullptr);
    EXPECT_TRUE(presentations->isVisible());
    EXPECT_TRUE(presentations->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(moderatorWindow.mainView(), kViewWhiteboard);

    moderatorWindow.action(MainAction::FileTransfer)->trigger();
    auto* library = moderatorWindow.findChild<documents::ui::TfrmSharedDocuments*>();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->windowTitle(), QStringLiteral("File Transfer Library"));
    library->close();
    presentations->close();
}
