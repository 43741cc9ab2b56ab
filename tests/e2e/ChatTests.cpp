// Chat and session notes between real clients through a real aulora-roomd.

#include "chat/ChatSession.h"
#include "session/Participants.h"
#include "support/RecordingRelay.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Members are initialised in declaration order, so client exists before the two subsystem
// references are bound to objects that client.tdm() creates and keeps.
struct Chatter {
    SessionClient client;
    session::TParticipants& participants;
    chat::TChatSession& session;
    explicit Chatter(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          session(client.tdm().addSubsystem<chat::TChatSession>(client.tdm())) {
        // The chat panel's part of the main window: a shown page selects the composer's addressee.
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &client.tdm(),
                         [this](protocol::WM m, qintptr w, qintptr l) {
                             // Only this message kind is forwarded; just the low 16 bits of w
                             // reach showChatPage, so any higher bits are dropped, and l is
                             // narrowed to 32 bits.
                             if (m == protocol::WM::ShowChatPage)
                                 chat().showChatPage(static_cast<int>(w & 0xFFFF), static_cast<std::int32_t>(l));
                         });
    }
    chat::TChat& chat() { return session.chat(); }
    // The tests use key 0 for the public page and a user id for a private page with that user; an
    // absent page reads as an empty string, so contains() checks on it are simply false.
    QString page(std::int32_t key) {
        const QTextDocument* d = chat().pages().findPage(key);
        return d ? d->toPlainText() : QString();
    }
    std::int32_t id() { return client.tdm().ownUserId(); }
};

// Each test gets its own server; chatters are held through unique_ptr so the references join()
// hands out stay valid when the vector grows.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString(); }
    // A failed enterRoom is only an EXPECT, so the test goes on and later waits fail instead.
    Chatter& join(std::size_t account) {
        m_chatters.push_back(std::make_unique<Chatter>(m_server.joinLink(account)));
        EXPECT_TRUE(m_chatters.back()->client.enterRoom());
        return *m_chatters.back();
    }
    // Done only when every chatter counts all chatters: with three joined, each participant list
    // must hold 3.
    void allInRoom() {
        ASSERT_TRUE(waitUntil([&] {
            for (auto& c : m_chatters)
                if (c->participants.model().participantCount() != static_cast<int>(m_chatters.size()))
                    return false;
            return true;
        }));
    }

    // Declared before m_chatters, so it is destroyed after them and the clients go away while the
    // server still runs.
    RoomServerProcess m_server;
    std::vector<std::unique_ptr<Chatter>> m_chatters;
};

} // namespace

// After a lost connection the room's history comes again; only the lines missed meanwhile are added to the page.
TEST_F(ChatTest, AReconnectAddsOnlyTheLinesNotYetShown) {
    Chatter& mod = join(0);
    // The relay stands between ann and the server, so dropping its connections cuts only ann while
    // mod stays connected directly.
    RecordingRelay relay(m_server.port());
    const auto& account = m_server.accounts().at(1);
    // Built by hand rather than with join() because ann's link must point at the relay's port
    // instead of the server's.
    m_chatters.push_back(std::make_unique<Chatter>(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001/").arg(relay.port()).arg(account.user, account.password)));
    Chatter& ann = *m_chatters.back();
    ASSERT_TRUE(ann.client.enterRoom());
    allInRoom();
    ASSERT_TRUE(mod.chat().sendChatText(QStringLiteral("before the loss")));
    ASSERT_TRUE(ann.chat().sendChatText(QStringLiteral("my own line")));
    ASSERT_TRUE(waitUntil([&] { return ann.page(0).contains("before the loss") && ann.page(0).contains("my own"); }));

    relay.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return ann.client.tdm().lossReason() != 0; }));
    // Waiting until mod counts one participant makes sure the server has let ann go before the
    // missed line is sent.
    ASSERT_TRUE(waitUntil([&] { return mod.participants.model().participantCount() == 1; }));
    ASSERT_TRUE(mod.chat().sendChatText(QStringLiteral("while you were away")));

    // The history comes again on this reconnect; the wait below also needs the progress prompt
    // gone before the session counts as back.
    ann.client.tdm().reconnect();
    ASSERT_TRUE(
        waitUntil([&] { return ann.client.tdm().lossReason() == 0 && !ann.client.prompt().progressVisible(); }));
    // Sent after the return and waited for, so by the time it shows, the replayed history has been
    // handled too.
    ASSERT_TRUE(mod.chat().sendChatText(QStringLiteral("after the return")));
    ASSERT_TRUE(waitUntil([&] { return ann.page(0).contains("after the return"); }));
    const QString page = ann.page(0);
    // Each line must appear exactly once: a line replayed on top of the shown one would count 2, a
    // missed one 0.
    for (const char* line : {"before the loss", "my own line", "while you were away", "after the return"})
        EXPECT_EQ(page.count(QString::fromLatin1(line)), 1) << line << "\n" << page.toStdString();
}

TEST_F(ChatTest, PublicAndPrivateLinesReachTheirReaders) {
    Chatter& mod = join(0);
    Chatter& ann = join(1);
    Chatter& bob = join(2);
    allInRoom();

    // Typing status 1 must reach both other clients' lists; the false call below must bring it
    // back to 0.
    ann.chat().editorTextChanged(true); // typing marks reach the others' participant lists
    ASSERT_TRUE(waitUntil([&] {
        return mod.participants.model().findParticipant(ann.id())->typingStatus() == 1 &&
               bob.participants.model().findParticipant(ann.id())->typingStatus() == 1;
    }));
    ASSERT_TRUE(ann.chat().sendChatText(QStringLiteral("hello room :-)")));
    ann.chat().editorTextChanged(false);
    ASSERT_TRUE(waitUntil([&] { return bob.participants.model().findParticipant(ann.id())->typingStatus() == 0; }));
    for (Chatter* c : {&mod, &ann, &bob})
        ASSERT_TRUE(waitUntil([&] { return c->page(0).contains("hello room"); }));

    ASSERT_TRUE(mod.chat().selectPrivate(ann.id()).has_value());
    ASSERT_TRUE(mod.chat().sendChatText(QStringLiteral("just for you")));
    // A private line lands on the reader's page keyed by the sender's id, and on the sender's page
    // keyed by the addressee's id.
    ASSERT_TRUE(waitUntil([&] { return ann.page(mod.id()).contains("just for you"); }));
    ASSERT_TRUE(waitUntil([&] { return mod.page(ann.id()).contains("just for you"); })); // echoed to its sender
    // The addressee's composer now answers privately.
    EXPECT_EQ(ann.chat().composerKind(), chat::kPrivateKind);
    EXPECT_EQ(ann.chat().addressee(), mod.id());
    ASSERT_TRUE(ann.chat().sendChatText(QStringLiteral("thanks")));
    ASSERT_TRUE(waitUntil([&] { return mod.page(ann.id()).contains("thanks"); }));
    // Bob must have neither line on the public page nor any private page with mod.
    EXPECT_FALSE(bob.page(0).contains("just for you"));
    EXPECT_FALSE(bob.page(0).contains("thanks"));
    EXPECT_TRUE(bob.chat().pages().findPage(mod.id()) == nullptr);
}

TEST_F(ChatTest, LateJoinerGetsTheHistoryInOrder) {
    Chatter& mod = join(0);
    // Sent before the second client joins, so the late client can only get them from the room's
    // history.
    for (const char* line : {"first", "second", "third"})
        ASSERT_TRUE(mod.chat().sendChatText(QString::fromUtf8(line)));
    ASSERT_TRUE(waitUntil([&] { return mod.page(0).contains("third"); }));
    Chatter& late = join(1);
    ASSERT_TRUE(waitUntil([&] { return late.page(0).contains("third"); }));
    const QString text = late.page(0);
    EXPECT_LT(text.indexOf("first"), text.indexOf("second"));
    EXPECT_LT(text.indexOf("second"), text.indexOf("third"));
}

TEST_F(ChatTest, PermissionModesAreEnforcedAndShown) {
    Chatter& mod = join(0);
    Chatter& ann = join(1);
    allInRoom();
    mod.chat().setChatPermission(3);
    ASSERT_TRUE(waitUntil([&] { return ann.chat().chatPermission() == 3; }));
    // The view is computed locally from mode 3 with a second argument of false; it is checked
    // apart from what the server sends.
    const auto view = chat::presentChatPermission(3, false);
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(view->composerVisible);
    EXPECT_EQ(view->header, "Public Messages - Disabled for users");
    // The result is not asserted because this send may be refused; mod's line, sent afterwards, is
    // waited for before the absence of ann's line is checked.
    ann.chat().sendChatText(QStringLiteral("can anyone hear me"));
    mod.chat().sendChatText(QStringLiteral("moderators still speak"));
    ASSERT_TRUE(waitUntil([&] { return ann.page(0).contains("moderators still speak"); }));
    EXPECT_FALSE(mod.page(0).contains("can anyone hear me"));

    mod.chat().setChatPermission(1); // public only: private lines are dropped
    ASSERT_TRUE(waitUntil([&] { return ann.chat().chatPermission() == 1; }));
    ASSERT_TRUE(ann.chat().selectPrivate(mod.id()).has_value());
    ann.chat().sendChatText(QStringLiteral("psst"));
    ann.chat().selectPublic();
    ann.chat().sendChatText(QStringLiteral("in public"));
    // The public line was sent after "psst", so once it arrives, "psst" has had its chance to
    // arrive as well.
    ASSERT_TRUE(waitUntil([&] { return mod.page(0).contains("in public"); }));
    EXPECT_FALSE(mod.page(ann.id()).contains("psst"));
}

TEST_F(ChatTest, NotesToOneAndToAllAndClearingForEverybody) {
    Chatter& mod = join(0);
    Chatter& ann = join(1);
    Chatter& bob = join(2);
    allInRoom();
    // A note to ann and a note to id 0: ann receives both and bob only the second, so 0 addresses
    // everyone.
    ASSERT_TRUE(mod.chat().sendNote(ann.id(), QStringLiteral("see me after class")));
    ASSERT_TRUE(mod.chat().sendNote(0, QStringLiteral("homework is due")));
    ASSERT_TRUE(waitUntil([&] { return ann.chat().notes().count() == 2 && bob.chat().notes().count() == 1; }));
    EXPECT_EQ(bob.chat().notes().item(0).text, "homework is due");

    ann.chat().sendChatText(QStringLiteral("a line to clear"));
    ASSERT_TRUE(waitUntil([&] { return bob.page(0).contains("a line to clear"); }));
    // The callback answers the command's question with protocol::All; then every chatter's public
    // page, the sender's included, must lose the line.
    mod.chat().clearCommand([](protocol::BoxKind, const QString&, unsigned) { return protocol::All; });
    for (Chatter* c : {&mod, &ann, &bob})
        ASSERT_TRUE(waitUntil([&] { return !c->page(0).contains("a line to clear"); }));
}
