// The "Web Links" window against a real aulora-roomd: bookmarking through the fields, the list with its
// columns, deleting, and the commands enabled only when they can work; "Favourites" on a blank browser.

#include "TourKit.h"

#include "documents/ui/WebLinksWindow.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace tourtest;
using documents::ui::TfrmWebLinks;
using testing_support::expectReadyForTranslation;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

TEST(WebLinksWindow, BookmarksListsAndDeletesWithTheCommandsEnabledWhenTheyWork) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TTourClient mod(server.joinLink(0));
    ASSERT_TRUE(mod.enter());
    TfrmWebLinks window(mod.tour());
    window.show();
    using C = TfrmWebLinks::TCommand;
    EXPECT_FALSE(window.action(C::Bookmark)->isEnabled());
    window.urlField()->setText(QStringLiteral("  http://example.org/lesson  "));
    EXPECT_FALSE(window.action(C::Bookmark)->isEnabled()) << "no title yet";
    window.titleField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(window.action(C::Bookmark)->isEnabled()) << "a title of blanks";
    window.titleField()->setText(QStringLiteral("Lesson one"));
    ASSERT_TRUE(window.action(C::Bookmark)->isEnabled());
    window.action(C::Bookmark)->trigger();
    ASSERT_TRUE(waitUntil([&] { return window.list()->topLevelItemCount() == 1; }));
    EXPECT_TRUE(window.urlField()->text().isEmpty());
    EXPECT_TRUE(window.titleField()->text().isEmpty());

    const QTreeWidgetItem* row = window.list()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("http://example.org/lesson"));
    EXPECT_FALSE(row->text(1).isEmpty());
    EXPECT_EQ(row->text(2), QStringLiteral("Lesson one"));
    EXPECT_EQ(row->text(3), QStringLiteral("Demo Moderator"));
    EXPECT_EQ(window.list()->headerItem()->text(0), QStringLiteral("Address"));
    EXPECT_EQ(window.list()->columnWidth(0), 250);
    EXPECT_FALSE(window.action(C::Open)->isEnabled());
    EXPECT_FALSE(window.action(C::Delete)->isEnabled());
    window.list()->setCurrentItem(window.list()->topLevelItem(0));
    EXPECT_TRUE(window.action(C::Open)->isEnabled());
    testing_support::saveShot(window, QStringLiteral("webtour-weblinks.png"));

    // "Open" takes the shared browser there, as the tour's leader.
    QSignalSpy navigations(&mod.tour(), &webtour::TWebTour::navigate);
    window.action(C::Open)->trigger();
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_EQ(navigations[0][0].toUrl(), QUrl(QStringLiteral("http://example.org/lesson")));
    EXPECT_EQ(mod.tour().leaderId(), mod.id());

    mod.prompt().answers.push_back(protocol::Yes);
    window.action(C::Delete)->trigger();
    ASSERT_TRUE(waitUntil([&] { return window.list()->topLevelItemCount() == 0; }));
}

TEST(WebLinksWindow, ARefusedBookmarkAndAParticipantsDeleteAreExplained) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TTourClient ann(server.joinLink(1));
    ASSERT_TRUE(ann.enter());
    ann.tour().BookmarkLink(QStringLiteral("http://example.org/"), QStringLiteral("Mine"));
    ASSERT_TRUE(waitUntil([&] { return !ann.prompt().boxTexts().isEmpty(); }));
    EXPECT_EQ(ann.prompt().boxTexts().last(),
              QStringLiteral("Error occured while uploading resource! Please try again."));
    ann.tour().DeleteLink(wire::ResourceRecord());
    ASSERT_TRUE(waitUntil([&] { return ann.prompt().boxTexts().size() == 2; }));
    EXPECT_EQ(ann.prompt().boxTexts().last(), QStringLiteral("You don't have permission to delete public resources."));
    // A participant's browser has no address box, "Blank" or "Favourites".
    EXPECT_FALSE(ann.browser().addressBox()->isEnabled());
    EXPECT_FALSE(ann.browser().button(QStringLiteral("favourites"))->isEnabled());
    EXPECT_TRUE(ann.browser().button(QStringLiteral("reload"))->isEnabled());
}

TEST(WebLinksWindow, FavouritesOnABlankBrowserGivesEmptyFields) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TTourClient mod(server.joinLink(0));
    ASSERT_TRUE(mod.enter());
    QSignalSpy favourites(&mod.browser(), &webtour::ui::TfrmSharedBrowser::favouritesRequested);
    mod.browser().button(QStringLiteral("favourites"))->click();
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0][0].toString(), QString());
    EXPECT_EQ(favourites[0][1].toString(), QString());
}

// Under the build's pseudo-translation the shared browser and the "Web Links" window show translated texts with
// room for them, name every control for a screen reader and let Tab reach their commands.
TEST(WebTourWindows, ReadyForTranslationScreenReadersAndTheKeyboard) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TTourClient mod(server.joinLink(0));
    ASSERT_TRUE(mod.enter());
    // From the window itself: a web page keeps Tab to itself once it has it.
    const auto expectTabReachesAll = [](QWidget& window) {
        // Without a window manager a window takes the focus only once it is mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << window.objectName().toStdString();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const QStringList missed = testing_support::unreachedByTab(window);
        EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
    };

    webtour::ui::TfrmSharedBrowser& browser = mod.browser();
    browser.resize(900, 500);
    expectReadyForTranslation(browser, QStringLiteral("webtour-browser-pseudo.png"));
    expectTabReachesAll(browser);
    // The page keeps Tab to itself; F6 leads back out to the address box.
    browser.view()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return browser.view()->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(browser.addressBox()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == browser.addressBox());

    TfrmWebLinks links(mod.tour());
    expectReadyForTranslation(links, QStringLiteral("webtour-weblinks-pseudo.png"));
    links.urlField()->setText(QStringLiteral("http://example.org/"));
    links.titleField()->setText(QStringLiteral("Example"));
    expectTabReachesAll(links);
}
