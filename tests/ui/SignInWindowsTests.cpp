// The windows around signing in and entering a room: the progress window's Cancel, the welcome page and the
// moderator tips. With AULORA_SCREENSHOT_DIR set, each is saved there for a look.

#include "protocol/ui/LoginForm.h"
#include "protocol/ui/ProgressWindow.h"
#include "protocol/ui/RoomListWindow.h"
#include "protocol/ui/WelcomeWindow.h"
#include "support/NetTestSupport.h"
#include "support/SessionClient.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace protocol::ui;

namespace {

// Does nothing unless AULORA_SCREENSHOT_DIR is set and non-empty, so ordinary runs write no files.
// Otherwise it creates the folder and any missing parents, then renders the widget with grab() and
// saves it. Qt picks the image format from the name's extension.
void saveShot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name));
}

} // namespace

// showStep() alone shows a non-modal window with no Cancel. Only setCancel() with a callback
// reveals Cancel and makes the window application-modal, and clearing the callback hides Cancel
// again.
TEST(ProgressWindow, CancelIsOfferedOnlyWhileAStepCanBeCancelled) {
    QWidget main;
    main.resize(800, 600);
    main.show();
    TfrmProgress progress(&main);
    progress.showStep(QStringLiteral("Checking version"));
    EXPECT_FALSE(progress.cancelButton()->isVisible());
    EXPECT_EQ(progress.windowModality(), Qt::NonModal);
    // The progress belongs to the main window, so it stays above it.
    EXPECT_EQ(progress.parentWidget(), &main);

    int cancelled = 0;
    progress.setCancel([&] { ++cancelled; });
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.cancelButton()->isVisible());
    EXPECT_EQ(progress.windowModality(), Qt::ApplicationModal);
    saveShot(progress, QStringLiteral("progress-cancel.png"));
    QTest::keyClick(&progress, Qt::Key_Escape); // Esc cancels as the button does, and only once
    // This click comes after Esc has already cancelled, yet the count stays at 1, so a second
    // cancel of the same step calls nothing.
    progress.cancelButton()->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(progress.isVisible()); // the waiting code hides it when the wait has ended

    // An empty callback withdraws Cancel. Esc then leaves the window open, because there is
    // nothing left to cancel.
    progress.setCancel({});
    EXPECT_FALSE(progress.cancelButton()->isVisible());
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible());
}

TEST(WelcomeWindow, TipsWithoutAnAddressAreTheProgramsOwn) {
    QTemporaryDir temp;
    TfrmWelcome window(temp.path(), {});
    // An empty address selects the built-in tips, which are loaded at once with no wait, unlike
    // the downloaded page below. The final true leaves the tips checkbox ticked.
    window.showTips(QString(), QRect(100, 100, 900, 700), true);
    EXPECT_TRUE(window.loaded());
    EXPECT_EQ(window.size(), QSize(TfrmWelcome::kTipsWidth, TfrmWelcome::kTipsHeight));
    // Centred on the room, to the pixel that integer halves allow.
    EXPECT_LE((window.geometry().center() - QRect(100, 100, 900, 700).center()).manhattanLength(), 2);
    EXPECT_TRUE(window.browser()->toPlainText().contains("Tips for moderators"));
    EXPECT_TRUE(window.tipsBox()->isChecked());
    saveShot(window, QStringLiteral("moderator-tips.png"));
    bool shown = true;
    // The handler is connected after the checks, and shown starts true. A false value therefore
    // proves the click emitted showTipsChanged(false).
    QObject::connect(&window, &TfrmWelcome::showTipsChanged, [&](bool on) { shown = on; });
    window.tipsBox()->click();
    EXPECT_FALSE(shown);
}

// The loopback server serves one page. Unlike the tips, the page takes the room's rectangle
// exactly, and loaded() turns true only once the download finishes, which the test waits for.
TEST(WelcomeWindow, TheRoomsPageIsDownloadedWithoutBlockingAndShownOverTheRoom) {
    nettest::HttpFiles files(
        std::map<std::string, std::string>{{"/welcome.html", "<h1>Welcome to Maths</h1><p>Today: fractions.</p>"}});
    nettest::LoopbackServer http(files.handler());
    QTemporaryDir temp;
    TfrmWelcome window(temp.path(), {});
    const QRect room(300, 80, 700, 520);
    window.showWelcome(QStringLiteral("http://127.0.0.1:%1/welcome.html").arg(http.port()), room);
    EXPECT_EQ(window.geometry(), room);
    EXPECT_FALSE(window.tipsBox()->isVisible());
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.loaded(); }));
    EXPECT_TRUE(window.browser()->toPlainText().contains("Welcome to Maths"));
    saveShot(window, QStringLiteral("welcome-page.png"));

    // A page that is not there says so, with its address.
    window.showWelcome(QStringLiteral("http://127.0.0.1:%1/missing.html").arg(http.port()), room);
    // missing.html is not among the served files, so the window reports a load failure that
    // includes the page's address.
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.loaded(); }));
    EXPECT_TRUE(window.browser()->toPlainText().contains("could not be loaded"));
    EXPECT_TRUE(window.browser()->toPlainText().contains("missing.html"));
}

TEST(SignInScreens, LoginFormAndRoomList) {
    TfrmLogin form({QString(), QStringLiteral("ann"), QString()}, true, {QStringLiteral("127.0.0.1:9910")}, QString());
    form.show();
    saveShot(form, QStringLiteral("login-form.png"));
    protocol::RoomListContent content;
    content.serverHost = QStringLiteral("127.0.0.1");
    // The empty entries are kept so the screenshot shows how the room list lays out blank header
    // lines.
    content.headerLines = {QStringLiteral("Welcome Ann,"),
                           QStringLiteral("Ann Example"),
                           QString(),
                           QStringLiteral("ann"),
                           QString(),
                           QStringLiteral("Participant account")};
    for (int room : {1001, 1002, 1003}) {
        wire::RoomListEntry e;
        e.setRoom(room);
        // Names follow the room number: 1001 is "Demo Classroom", 1002 is "Study group 1" and 1003
        // is "Study group 2", and 1003 is also marked expired.
        e.setName(room == 1001 ? "Demo Classroom" : "Study group " + std::to_string(room - 1001));
        e.setAccess(room == 1003 ? wire::RoomListEntry::Expired : wire::RoomListEntry::Open);
        content.rooms.push_back(e);
    }
    TfrmRoomList list(content);
    list.show();
    saveShot(list, QStringLiteral("room-list.png"));
    // The Join button is enabled on a freshly shown list even though no row has been selected.
    EXPECT_TRUE(list.joinButton()->isEnabled());
}
