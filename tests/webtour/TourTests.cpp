// The web tour between real clients through a real aulora-roomd, with real browsers under X: the leader's pages
// reach the participants, who acknowledge them once loaded; frames, a participant's own clicks and a followed
// push are not sent on; a late joiner opens the page of the tour under way.

#include "TourKit.h"

#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "wire/WebTourRecords.h"

#include <gtest/gtest.h>

using namespace tourtest;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

constexpr int kContentReceived = 27;
constexpr int kLoadMs = 30000;

class TourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        ASSERT_TRUE(m_mod.enter());
        ASSERT_TRUE(m_ann.enter());
        ASSERT_TRUE(waitUntil([&] { return m_mod.participants().model().participantCount() == 2; }));
    }

    // Everything each client sent before now has been handled by the server and relayed: each side's own list
    // request is answered after it.
    void settle(std::initializer_list<TTourClient*> clients) {
        for (TTourClient* c : clients) {
            bool answered = false;
            const auto connection =
                QObject::connect(&c->tour(), &webtour::TWebTour::linksChanged, [&] { answered = true; });
            c->tour().RequestLinks();
            EXPECT_TRUE(waitUntil([&] { return answered; }));
            QObject::disconnect(connection);
        }
    }

    static bool hasLoaded(TTourClient& c, const QUrl& url) {
        return waitUntil([&] { return c.loaded.contains(url); }, kLoadMs);
    }

    RoomServerProcess m_server;
    TPageServer m_pages;
    TTourClient m_mod{m_server.joinLink(0)};
    TTourClient m_ann{m_server.joinLink(1)};
};

} // namespace

TEST_F(TourTest, TheLeadersPagesAreFollowedAndAcknowledgedButFramesAndOwnClicksStayLocal) {
    const QUrl index = m_pages.url(QStringLiteral("/index.html"));
    const QUrl two = m_pages.url(QStringLiteral("/two.html"));
    m_mod.tour().OpenSharedPage(index.toString(), m_mod.id(), QString());
    ASSERT_TRUE(hasLoaded(m_ann, index));
    ASSERT_TRUE(hasLoaded(m_mod, index));
    // Both acknowledged once the page had loaded: the participant and the leader himself.
    ASSERT_TRUE(waitUntil([&] { return m_mod.mark(m_ann.id()) == kContentReceived; }));
    ASSERT_TRUE(waitUntil([&] { return m_mod.mark(m_mod.id()) == kContentReceived; }));
    EXPECT_TRUE(m_pages.requests().contains(QStringLiteral("GET /frame.html")));

    // A link the leader follows is pushed; the frame's own load never was.
    m_mod.runScript(QStringLiteral("document.getElementById('next').click()"));
    ASSERT_TRUE(hasLoaded(m_ann, two));
    EXPECT_EQ(m_ann.navigations, (QList<QUrl>{index, two}));
    EXPECT_EQ(m_mod.tour().history(), (QStringList{index.toString(), two.toString()}));
    // The picture once the page has been drawn: the settle below gives it the time.
    settle({&m_ann});
    testing_support::saveShot(m_ann.browser(), QStringLiteral("webtour-follower.png"));

    // The participant's own click moves only his view.
    m_ann.runScript(QStringLiteral("document.getElementById('back').click()"));
    ASSERT_TRUE(waitUntil([&] { return m_ann.loaded.size() == 3; }, kLoadMs));
    EXPECT_EQ(m_ann.pageUrl(), index);
    settle({&m_ann, &m_mod});
    EXPECT_EQ(m_mod.navigations.size(), 1);
    EXPECT_EQ(m_mod.pageUrl(), two);

    // A form sent by the leader goes on with a warning, and the others are sent the address.
    m_mod.runScript(QStringLiteral("document.getElementById('back').click()"));
    ASSERT_TRUE(waitUntil([&] { return m_mod.loaded.size() == 3; }, kLoadMs));
    m_mod.runScript(QStringLiteral("document.getElementById('form').submit()"));
    const QUrl posted = m_pages.url(QStringLiteral("/posted.html"));
    ASSERT_TRUE(waitUntil([&] { return m_ann.navigations.contains(posted); }, kLoadMs));
    // The push goes before the navigation does; the form is then sent as usual.
    EXPECT_TRUE(waitUntil([&] { return m_pages.requests().contains(QStringLiteral("POST /posted.html")); }, kLoadMs));
    ASSERT_TRUE(waitUntil([&] { return !m_mod.prompt().boxTexts().filter(QStringLiteral("post data")).isEmpty(); }));
}

TEST_F(TourTest, AFollowedPushIsNotSentOnAndAcknowledgesItsLeader) {
    const QUrl two = m_pages.url(QStringLiteral("/two.html"));
    // Another leader's push, as the moderator's client receives it.
    wire::ResourceRecord link;
    link.setName(two.toString().toStdString());
    testing_support::deliverFrame(m_mod.tdm(), wire::code(wire::Msg::msgPush32), m_ann.id(),
                                  wire::Bytes(link.shortBytes().begin(), link.shortBytes().end()));
    ASSERT_TRUE(hasLoaded(m_mod, two));
    ASSERT_TRUE(waitUntil([&] { return m_ann.mark(m_mod.id()) == kContentReceived; }));
    settle({&m_mod, &m_ann});
    EXPECT_TRUE(m_ann.navigations.isEmpty());
}

TEST_F(TourTest, ALateJoinerOpensThePageWithoutAcknowledgingAndClosingSendsEverybodyBack) {
    const QUrl two = m_pages.url(QStringLiteral("/two.html"));
    m_mod.tour().OpenSharedPage(two.toString(), m_mod.id(), QString());
    ASSERT_TRUE(hasLoaded(m_ann, two));

    TTourClient ben(m_server.joinLink(2));
    ASSERT_TRUE(ben.enter());
    ASSERT_TRUE(hasLoaded(ben, two));
    EXPECT_EQ(ben.navigations, QList<QUrl>{two});
    EXPECT_EQ(ben.tour().leaderId(), 0);
    settle({&ben, &m_mod});
    EXPECT_EQ(m_mod.mark(ben.id()), -1);

    m_mod.participants().clearAcknowledgements();
    m_mod.tour().browserClosed();
    ASSERT_TRUE(waitUntil([&] { return m_mod.mark(m_ann.id()) == kContentReceived; }));
    ASSERT_TRUE(waitUntil([&] { return m_mod.mark(ben.id()) == kContentReceived; }));
}

TEST_F(TourTest, APopUpIsAskedForWhenBlockedAndNoKeepsItClosed) {
    const QUrl index = m_pages.url(QStringLiteral("/index.html"));
    m_ann.tour().OpenSharedPage(index.toString(), m_ann.id(), QString());
    ASSERT_TRUE(hasLoaded(m_ann, index));
    m_ann.tdm().settings().BlockPopups = true;
    m_ann.prompt().answers.push_back(protocol::No);
    m_ann.runScript(QStringLiteral("document.getElementById('pop').click()"));
    ASSERT_TRUE(waitUntil([&] { return !m_ann.prompt().boxTexts().filter(QStringLiteral("popup")).isEmpty(); }));
    settle({&m_ann});
    EXPECT_FALSE(m_pages.requests().count(QStringLiteral("GET /two.html")) > 0);
}
