// Push-to-talk from any window: the X11 hook plugin driven by XTest key events on an X server of the test's own,
// through the session to a real aulora-roomd; and the desktop portal's global shortcut through a stand-in portal
// on a private D-Bus.

#include "PrivateX.h"

#include "audio/PushToTalk.h"
#include "platform/KeyboardHook.h"
#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QScopeGuard>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <mutex>

using platform::kKeyDataRelease;
using platform::kKeyDataRepeat;
using testing_support::RoomServerProcess;
using testing_support::SessionClient;
using testing_support::waitUntil;

namespace {

struct Report {
    int key;
    std::uint32_t data;
    bool pressed() const { return !(data & kKeyDataRelease); }
    bool repeat() const { return pressed() && (data & kKeyDataRepeat); }
};

// What a hook reported, from whichever thread it reports on.
class Reports {
public:
    platform::KeyHookSink sink() {
        return [this](int key, std::int32_t data) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back({key, std::uint32_t(data)});
        };
    }
    std::vector<Report> all() const {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    bool waitFor(std::size_t n) {
        return waitUntil([&] { return all().size() >= n; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

// The environment of an X11 session on the test's own display.
class X11Session : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_x.ok()) << "Xvfb did not start";
        m_saved = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE")};
        qputenv("DISPLAY", m_x.display().toLocal8Bit());
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "x11");
    }
    void TearDown() override {
        const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
        for (std::size_t i = 0; i < 3; ++i)
            m_saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], m_saved[i]);
    }
    static QString pluginFolder() { return qEnvironmentVariable("AULORA_BIN"); }

    PrivateX m_x;
    std::array<QByteArray, 3> m_saved;
};

} // namespace

TEST_F(X11Session, PluginReportsEveryKeyWithRepeatsAndReleases) {
    Reports reports;
    auto hook = platform::installKeyboardHook({pluginFolder(), 17}, reports.sink());
    ASSERT_TRUE(hook) << "the plugin did not load from " << pluginFolder().toStdString();
    EXPECT_TRUE(hook->active());
    EXPECT_EQ(hook->description(), "X11 keyboard hook");

    FakeKeyboard keyboard(m_x.display());
    ASSERT_TRUE(keyboard.ok());
    // A held key comes as further presses without releases where the X server repeats it (Esc); it never
    // repeats a modifier (Ctrl).
    for (bool down : {true, true, true, false})
        keyboard.key(XK_Control_L, down);
    for (bool down : {true, true, true, false})
        keyboard.key(XK_Escape, down);
    keyboard.key(XK_a, true);
    keyboard.key(XK_a, false);
    const std::pair<int, char> expected[] = {{17, 'p'}, {17, 'u'}, {27, 'p'}, {27, 'r'},
                                             {27, 'r'}, {27, 'u'}, {65, 'p'}, {65, 'u'}};
    ASSERT_TRUE(reports.waitFor(std::size(expected)));
    const auto r = reports.all();
    ASSERT_EQ(r.size(), std::size(expected));
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].key, expected[i].first);
        EXPECT_EQ(r[i].pressed(), expected[i].second != 'u');
        EXPECT_EQ(r[i].repeat(), expected[i].second == 'r');
        EXPECT_EQ(r[i].data & 0xFFFF, 1u) << "a repeat count of 1";
        EXPECT_NE((r[i].data >> 16) & 0xFF, 0u) << "the scan code";
    }
    EXPECT_LT(std::int32_t(r[1].data), 0) << "a release is negative";

    // After unhooking nothing more comes.
    hook.reset();
    keyboard.key(XK_b, true);
    keyboard.key(XK_b, false);
    auto again = platform::installKeyboardHook({pluginFolder(), 17}, reports.sink());
    ASSERT_TRUE(again) << "the plugin can be hooked again";
    keyboard.key(XK_c, true);
    ASSERT_TRUE(reports.waitFor(9));
    EXPECT_EQ(reports.all()[8].key, 'C');
    again.reset();

    // Without the plugin beside the program there is no hook: push-to-talk then follows the window's own keys.
    EXPECT_FALSE(platform::installKeyboardHook({QStringLiteral("/nonexistent"), 17}, reports.sink()));
}

// The whole road: XTest key events, the plugin, window message 32819, the push-to-talk core, the session, the
// room server's microphone grant. Holding Ctrl asks once; a microphone latched on with "Speak" stays on.
TEST_F(X11Session, HoldingTheKeyInAnyWindowAsksForTheMicrophoneOnce) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient client(server.joinLink(0)); // the moderator may speak
    protocol::TDM& tdm = client.tdm();
    auto& participants = tdm.addSubsystem<session::TParticipants>(tdm);
    audio::TPushToTalk pushToTalk(tdm);
    QObject::connect(&pushToTalk, &audio::TPushToTalk::pressed, &participants,
                     &session::TParticipants::pushToTalkPressed);
    QObject::connect(&pushToTalk, &audio::TPushToTalk::released, &participants,
                     &session::TParticipants::pushToTalkReleased);
    auto hook = platform::installKeyboardHook(
        {pluginFolder(), 17}, [&tdm](int key, std::int32_t data) { tdm.post(protocol::WM::PushToTalkKey, key, data); });
    ASSERT_TRUE(hook);
    pushToTalk.setHookState(hook->active(), hook->description());
    EXPECT_TRUE(tdm.keyboardHookActive());
    EXPECT_EQ(pushToTalk.modeText(), "Push to Talk (Ctrl): works in every window (X11 keyboard hook)");

    int grants = 0, releases = 0;
    qintptr lastKey = 0;
    QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &tdm,
                     [&](protocol::WM m, qintptr user, qintptr taken) {
                         if (m == protocol::WM::MicrophoneTaken && user == tdm.ownUserId())
                             ++(taken ? grants : releases);
                         if (m == protocol::WM::PushToTalkKey)
                             lastKey = user;
                     });
    ASSERT_TRUE(client.enterRoom());
    ASSERT_TRUE(waitUntil([&] { return participants.own().maySpeak; }));

    // Held down: Ctrl is never repeated by the X server, Esc is, and its repeats must not ask again.
    FakeKeyboard keyboard(m_x.display());
    int rounds = 0;
    for (auto [setting, keysym] : {std::pair{17, XK_Control_L}, std::pair{27, XK_Escape}}) {
        SCOPED_TRACE(setting);
        tdm.settings().PushToTalkKey = setting;
        ++rounds;
        for (int i = 0; i < 6; ++i)
            keyboard.key(keysym, true);
        ASSERT_TRUE(waitUntil([&] { return grants == rounds; }));
        EXPECT_TRUE(tdm.ownPermissions().microphoneOn);
        keyboard.key(keysym, false);
        // The release follows every request the presses could have sent, so the count is final once it is in.
        ASSERT_TRUE(waitUntil([&] { return releases == rounds; }));
        EXPECT_EQ(grants, rounds);
        EXPECT_FALSE(tdm.ownPermissions().microphoneOn);
    }

    // Latched on with "Speak": the key neither asks again nor gives it back.
    participants.toggleSpeak();
    ASSERT_TRUE(waitUntil([&] { return grants == 3; }));
    keyboard.key(XK_Escape, true);
    keyboard.key(XK_Escape, false);
    keyboard.key(XK_Shift_L, true); // not the push-to-talk key: once it is in, so are the two before it
    ASSERT_TRUE(waitUntil([&] { return lastKey == 16; }));
    EXPECT_TRUE(tdm.ownPermissions().microphoneOn);
    keyboard.key(XK_Shift_L, false);
    participants.toggleSpeak();
    ASSERT_TRUE(waitUntil([&] { return releases == 3; }));
    EXPECT_EQ(grants, 3);
}

namespace {

// A stand-in for the desktop portal's GlobalShortcuts: it answers CreateSession and BindShortcuts on their
// request objects, as the real portal does once the user agreed, and emits the shortcut's signals on demand.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.interface() != u"org.freedesktop.portal.GlobalShortcuts")
            return false;
        const QVariantList args = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (message.member() == u"CreateSession") {
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), session);
        } else {
            ++binds;
        }
        QDBusMessage response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << uint(answer) << results;
        m_bus.send(response);
        return true;
    }

    void shortcut(const QString& member, const QString& sessionPath, const QString& id) {
        QDBusMessage s = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                    QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), member);
        s << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(1) << QVariantMap();
        m_bus.send(s);
    }

    QString session;
    int binds = 0;
    uint answer = 0; ///< 0 the user agreed, 1 cancelled

private:
    QDBusConnection m_bus;
};

} // namespace

TEST(PortalShortcut, ThePortalsShortcutIsThePushToTalkKeyOnceTheDesktopBoundIt) {
    // A session bus of the test's own, before anything in this process opens one.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    auto stop = qScopeGuard([&] {
        daemon.terminate();
        daemon.waitForFinished(5000);
    });
    ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }));
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_SESSION_TYPE", "wayland");
    auto restore = qScopeGuard([] { qunsetenv("XDG_SESSION_TYPE"); });

    QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal(portalBus);
    ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    Reports reports;
    auto hook = platform::installKeyboardHook({QStringLiteral("/nonexistent"), 27}, reports.sink());
    ASSERT_TRUE(hook) << "a Wayland session takes the portal";
    EXPECT_EQ(hook->description(), "desktop shortcut");
    EXPECT_FALSE(hook->active()) << "not before the desktop bound the shortcut";
    ASSERT_TRUE(waitUntil([&] { return hook->active(); }));
    EXPECT_EQ(portal.binds, 1);

    portal.shortcut(QStringLiteral("Activated"), portal.session, QStringLiteral("some-other-shortcut"));
    portal.shortcut(QStringLiteral("Activated"), QStringLiteral("/org/freedesktop/portal/desktop/session/x/y"),
                    QStringLiteral("push-to-talk"));
    portal.shortcut(QStringLiteral("Activated"), portal.session, QStringLiteral("push-to-talk"));
    portal.shortcut(QStringLiteral("Deactivated"), portal.session, QStringLiteral("push-to-talk"));
    ASSERT_TRUE(reports.waitFor(2));
    const auto r = reports.all();
    ASSERT_EQ(r.size(), 2u) << "only this session's push-to-talk shortcut counts";
    EXPECT_EQ(r[0].key, 27);
    EXPECT_TRUE(r[0].pressed());
    EXPECT_FALSE(r[0].repeat());
    EXPECT_EQ(r[1].key, 27);
    EXPECT_FALSE(r[1].pressed());
}
