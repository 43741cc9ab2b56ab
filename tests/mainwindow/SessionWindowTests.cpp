// The main window on a client that really enters a room of aulora-roomd: the room panel and its session
// time, the reset-connection button after the server goes away, and the exit question.

#include "WindowFixture.h"

#include "support/RoomServerProcess.h"

#include <QPushButton>

using namespace mainwindow_testing;
using namespace app;
using namespace testing_support;

TEST(SessionWindow, RoomPanelResetButtonAndExitQuestionFollowARealSession) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient client(server.joinLink(1));
    TfAuloraMain window;
    qint64 now = 1'000'000;
    window.setClock([&] { return now; });
    window.attach(client.tdm());
    ASSERT_TRUE(client.enterRoom()) << client.prompt().boxTexts().join("\n").toStdString();

    EXPECT_EQ(window.roomPanelText(), " Room 1001: Demo Classroom");
    EXPECT_TRUE(window.serverPanelText().startsWith(" Server"));
    EXPECT_FALSE(window.resetConnectionVisible());
    now += 59'000;
    window.refreshSessionTime();
    EXPECT_EQ(window.roomPanelText(), " Room 1001: Demo Classroom (You have been in this session for 0 min.)");
    now += 2'000;
    window.refreshSessionTime();
    EXPECT_EQ(window.roomPanelText(), " Room 1001: Demo Classroom (You have been in this session for 1 min.)");

    QSignalSpy shown(&window, &TfAuloraMain::firstShown);
    window.show();
    ASSERT_TRUE(shown.wait(5000));
    {
        BoxAnswerer answers({protocol::No});
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(answers.texts, QStringList{"Do you want to exit current live session?"});
    }

    // The server goes away: the button appears, and No to its question leaves the loss as it is.
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return window.resetConnectionVisible(); }, 10000));
    {
        BoxAnswerer answers({protocol::No});
        window.findChild<QPushButton*>(QStringLiteral("resetConnection"))->click();
        EXPECT_EQ(answers.texts, QStringList{"Do you want to reconnect to the session?"});
        EXPECT_NE(client.tdm().lossReason(), 0);
    }

    BoxAnswerer none;
    window.closeSilently();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(none.texts.isEmpty());
}
