// The program's main window, with every subsystem the session puts together, for a member whose server goes bad:
// the window keeps answering while the session deals with what arrives, shows the loss, and its "Reset
// Connection" button brings the member back.

#include "hostile/Member.h"
#include "hostile/RogueRoom.h"

#include "app/MainWindow.h"
#include "app/RoomSession.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/FileAudio.h"
#include "support/RoomServerProcess.h"
#include "support/Screenshot.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hostile;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

// Answers the program's message boxes while the test runs: Yes to the reconnect question, Escape to anything else
// (random frames may be lawful notices, which a user would close).
class BoxCloser : public QObject {
public:
    BoxCloser() {
        connect(&m_poll, &QTimer::timeout, this, [] {
            auto* box = qobject_cast<::ui::TMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const auto labels = box->findChildren<QLabel*>();
            const bool reconnect = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
                return l->text() == QStringLiteral("Do you want to reconnect to the session?");
            });
            if (reconnect)
                box->findChild<QPushButton*>(::ui::TMessageBox::caption(protocol::Yes))->click();
            else
                static_cast<QDialog*>(box)->reject();
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

// Whether a text view of the window shows the text (the chat panel does, once the line arrived).
bool windowShows(QWidget& window, const QString& text) {
    const auto views = window.findChildren<QTextEdit*>();
    return std::any_of(views.begin(), views.end(), [&](QTextEdit* v) { return v->toPlainText().contains(text); });
}

} // namespace

TEST(HostileWindow, TheWindowAnswersThroughEveryAttackAndItsResetButtonReconnects) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    TRogueRoom rogue(server.port());
    Member witness(server.joinLink(0));
    platform::setAudioBackend(platform::makeFileAudioBackend({.paceFactor = 0.01}));
    auto restoreBackend = qScopeGuard([] { platform::setAudioBackend(nullptr); });
    testing_support::SessionClient victim(server.joinLink(1, 1001, rogue.port()), kTestFrameSilenceMs);
    app::TfAuloraMain window;
    window.attach(victim.tdm());
    TRoomSession session(victim.tdm(), window);
    ASSERT_TRUE(witness.client.enterRoom());
    ASSERT_TRUE(victim.enterRoom());
    QSignalSpy shown(&window, &app::TfAuloraMain::firstShown);
    window.show();
    ASSERT_TRUE(shown.wait(5000));

    BoxCloser boxes;
    // The window's own event loop: a tick that stops coming means the window hangs.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    auto windowAnswers = [&] {
        const int seen = ticks;
        return waitUntil([&] { return ticks > seen; }, 5000);
    };

    int round = 0;
    for (Attack attack : {Attack::Random, Attack::Garbage, Attack::Stall}) {
        ++round;
        rogue.arm(Channel::Main, attack);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(witness.chat.chat().sendChatText(QStringLiteral("round %1 line %2").arg(round).arg(i)));
        EXPECT_TRUE(windowAnswers()) << round;
        if (attack == Attack::Random) {
            ASSERT_TRUE(waitUntil([&] { return windowShows(window, QStringLiteral("round 1 line 4")); }));
            EXPECT_FALSE(window.resetConnectionVisible());
            rogue.disarm();
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return window.resetConnectionVisible(); }, 20000)) << round;
        EXPECT_TRUE(windowAnswers()) << round;
        EXPECT_TRUE(windowShows(window, QStringLiteral("Your connection to the server was lost")));
        if (attack == Attack::Stall)
            testing_support::saveShot(window, QStringLiteral("hostile-connection-lost.png"));
        rogue.disarm();
        window.findChild<QPushButton*>(QStringLiteral("resetConnection"))->click();
        ASSERT_TRUE(waitUntil([&] {
            return victim.tdm().roomEntered() && !window.resetConnectionVisible() &&
                   victim.tdm().hooks().participants().size() == 2;
        })) << round;
        EXPECT_TRUE(windowAnswers()) << round;
    }
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(witness.chat.chat().sendChatText(QStringLiteral("the end")));
    EXPECT_TRUE(waitUntil([&] { return windowShows(window, QStringLiteral("the end")); }));
    testing_support::saveShot(window, QStringLiteral("hostile-reconnected.png"));
    window.closeSilently();
}
