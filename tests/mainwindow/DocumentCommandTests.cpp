// The main window's document commands on clients in a room of aulora-roomd: "File Transfer" and "Share Docs"
// work with library rights only; "Share Docs" floats the presentations window above the boards. A board stored
// from the whiteboard window goes into the presentation library, and a presentation is stepped through with the
// whiteboard window's own navigation.

#include "WindowFixture.h"

#include "app/RoomSession.h"
#include "documents/ui/PresentationsWindow.h"
#include "documents/ui/SharedDocumentsWindow.h"
#include "support/RoomServerProcess.h"
#include "whiteboard/BoardModel.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/XBoardWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

using namespace mainwindow_testing;
using namespace app;
using namespace testing_support;

namespace {

// A moderator and a participant, each with a main window and its session, in the demo room of a real server.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        moderatorWindow.attach(moderator.tdm());
        participantWindow.attach(participant.tdm());
        moderatorSession = std::make_unique<TRoomSession>(moderator.tdm(), moderatorWindow);
        participantSession = std::make_unique<TRoomSession>(participant.tdm(), participantWindow);
        ASSERT_TRUE(moderator.enterRoom());
        ASSERT_TRUE(participant.enterRoom());
    }

    RoomServerProcess server;
    SessionClient moderator{server.joinLink(0)};
    SessionClient participant{server.joinLink(1)};
    TfAuloraMain moderatorWindow;
    TfAuloraMain participantWindow;
    std::unique_ptr<TRoomSession> moderatorSession;
    std::unique_ptr<TRoomSession> participantSession;
};

} // namespace

TEST_F(DocumentCommands, FollowTheLibraryRightsAndOpenTheirWindows) {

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

TEST_F(DocumentCommands, AStoredBoardPresentsThroughTheWhiteboardWindowsNavigation) {
    auto* boardWindow = moderatorWindow.findChild<whiteboard::ui::TfrmXBoard*>();
    ASSERT_NE(boardWindow, nullptr);
    whiteboard::TXAuloraWhiteBoards& boards = *boardWindow->collection();
    whiteboard::TXAuloraWhiteBoards& seen = *participantWindow.findChild<whiteboard::ui::TfrmXBoard*>()->collection();
    ASSERT_TRUE(waitUntil([&] { return boards.mayWrite(); }));

    // "Store current whiteboard to library": the board goes up as a one-page presentation.
    boardWindow->askNewBoard = [] { return std::optional(whiteboard::TNewBoardRequest{"Agenda", QSize(320, 240)}); };
    boardWindow->newBoard();
    ASSERT_TRUE(
        waitUntil([&] { return boards.Current() && boards.Current()->BoardTitle == QStringLiteral("Agenda"); }));
    boardWindow->askLibraryName = [] { return std::optional(QStringLiteral("Agenda board")); };
    boardWindow->storeToLibrary();
    const auto stored = [&] { return moderator.prompt().boxTexts().filter(QStringLiteral("whiteboard")); };
    ASSERT_TRUE(waitUntil([&] { return !stored().isEmpty(); }));
    EXPECT_TRUE(stored().front().startsWith(QStringLiteral("Your whiteboard was succesfully")))
        << stored().join(' ').toStdString();

    // Opened from the presentations window, it shows in the whiteboard window's navigation and on every board.
    moderatorWindow.action(MainAction::ShareDocs)->trigger();
    auto* presentations = moderatorWindow.findChild<documents::ui::TfrmPresentations*>();
    ASSERT_NE(presentations, nullptr);
    ASSERT_TRUE(waitUntil([&] { return presentations->list()->topLevelItemCount() == 1; }));
    presentations->list()->setCurrentItem(presentations->list()->topLevelItem(0));
    presentations->action(documents::ui::TfrmPresentations::TCommand::Open)->trigger();
    EXPECT_FALSE(presentations->isVisible());
    QComboBox* slides = boardWindow->propertyBar()->slideSelector();
    EXPECT_EQ(slides->count(), 1);
    EXPECT_EQ(boardWindow->propertyBar()->findChild<QLabel*>(QStringLiteral("lblSlideMark"))->text(),
              QStringLiteral("1 of 1"));
    const auto slideBoard = [](const whiteboard::TXAuloraWhiteBoards& b) {
        // The presentation is named after its description file.
        return b.Current() && b.Current()->BoardTitle == QStringLiteral("  Slide 1 of Agenda board.jpg");
    };
    ASSERT_TRUE(waitUntil([&] { return slideBoard(seen) && slideBoard(boards); }));
    EXPECT_EQ(boards.Current()->DesignSize(), QSize(320, 240));
    moderatorWindow.resize(1000, 700);
    moderatorWindow.setMainView(kViewWhiteboard);
    moderatorWindow.show();
    saveShot(moderatorWindow, QStringLiteral("documents-presentation-navigation.png"));

    // Choosing the page again shows the board that holds it; no second board is asked for.
    const int count = seen.Count();
    boards.ChooseBoard(boards.First()->Index());
    ASSERT_TRUE(waitUntil([&] { return !slideBoard(seen); }));
    emit slides->activated(0);
    EXPECT_TRUE(waitUntil([&] { return slideBoard(seen) && slideBoard(boards); }));
    EXPECT_EQ(seen.Count(), count);
}
