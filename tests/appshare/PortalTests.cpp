// The Wayland backends against a fake desktop portal on a private session bus: the negotiation (with and without
// RemoteDesktop, and cancelled by the user), the input that reaches the portal, and the conversion of stream
// frames. No compositor or PipeWire server runs here, so the frames themselves are not received.

#include "platform/screen/InputInjector.h"
#include "platform/screen/PipeWireFrames.h"
#include "platform/screen/PortalSession.h"
#include "platform/screen/ScreenGrabber.h"
#include "support/SessionClient.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

using testing_support::waitUntil;

// One entry of Start's "streams" result: a PipeWire node id and its properties, marshalled as a
// D-Bus structure (ua{sv}) by the two operators below and registered with the D-Bus type system
// before the portal is exported.
struct FakeStream {
    uint node = 0;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(FakeStream)

QDBusArgument& operator<<(QDBusArgument& a, const FakeStream& s) {
    a.beginStructure();
    a << s.node << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, FakeStream& s) {
    a.beginStructure();
    a >> s.node >> s.properties;
    a.endStructure();
    return a;
}

namespace {

// The object path of the desktop portal; the fake is registered there, and every request path is
// built below it.
const QString kDesktop = QStringLiteral("/org/freedesktop/portal/desktop");

// What the fake portal was asked, for the test to check. Written on the portal's thread.
struct PortalLog {
    // Guards every field: the portal thread writes them while the test thread reads, so each read
    // takes this lock or goes through callsOf.
    std::mutex lock;
    // Method names in the order they arrived; the two CreateSession calls are told apart by their
    // prefix.
    QStringList calls;
    // The options of the latest SelectSources call.
    QVariantMap sourceOptions;
    // The "types" option of the latest SelectDevices call.
    uint deviceTypes = 0;
    // One list per Notify call: a name, then the call's arguments as they arrived.
    QList<QVariantList> notifications;
};

// The portal's side of one request: answers the call with the request path, then the Response on that path.
class FakePortal : public QObject {
    Q_OBJECT
public:
    // cancel makes only Start answer with a cancelled Response; remoteDesktop adds the device
    // types to Start's results.
    FakePortal(QDBusConnection bus, bool remoteDesktop, bool cancel, PortalLog& log)
        : m_bus(std::move(bus)), m_remoteDesktop(remoteDesktop), m_cancel(cancel), m_log(log) {}

    // Builds the request path a portal client waits on: the caller's unique bus name without its
    // leading ':' and with '.' turned into '_', then the caller's handle_token. Example: sender
    // ":1.42" with token "t1" gives .../request/1_42/t1. The Response is posted on a zero timer,
    // so it goes out after the method's reply that carries the path.
    QDBusObjectPath request(const QString& name, const QVariantMap& options, const QDBusMessage& call,
                            const QVariantMap& results = {}) {
        {
            std::lock_guard guard(m_log.lock);
            m_log.calls << name;
        }
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("%1/request/%2/%3")
                                 .arg(kDesktop, sender, options.value(QStringLiteral("handle_token")).toString());
        // Code 1 is the portal Request interface's code for a dialog the user dismissed; 0 is
        // success.
        const uint response = m_cancel && name == QStringLiteral("Start") ? 1 : 0;
        QTimer::singleShot(0, this, [this, path, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << response << results;
            m_bus.send(signal);
        });
        return QDBusObjectPath(path);
    }

    // Every session gets the same handle; the later calls take it as an unnamed argument and never
    // check it.
    QDBusObjectPath createSession(const QString& name, const QVariantMap& options, const QDBusMessage& call) {
        return request(
            name, options, call,
            {{QStringLiteral("session_handle"), QStringLiteral("/org/freedesktop/portal/desktop/session/1")}});
    }

    QDBusObjectPath start(const QVariantMap& options, const QDBusMessage& call) {
        return request(QStringLiteral("Start"), options, call, startResults());
    }

    // One monitor stream, node 57, 1280 x 1024 at the origin. The devices value 3 (keyboard and
    // pointer) is returned only when RemoteDesktop is offered.
    QVariantMap startResults() {
        QVariantMap properties{{QStringLiteral("size"), QVariant::fromValue(QSize(1280, 1024))},
                               {QStringLiteral("position"), QVariant::fromValue(QPoint(0, 0))}};
        QVariantMap results{{QStringLiteral("streams"), QVariant::fromValue(QList<FakeStream>{{57, properties}})}};
        if (m_remoteDesktop)
            results.insert(QStringLiteral("devices"), uint(3));
        return results;
    }

    QDBusConnection m_bus;
    bool m_remoteDesktop;
    bool m_cancel;
    PortalLog& m_log;
    // Stays -1 until the first OpenPipeWireRemote; later calls hand out the same end of the pair.
    int m_sockets[2] = {-1, -1};
};

class ScreenCastAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
    Q_PROPERTY(uint AvailableCursorModes READ cursorModes)
    Q_PROPERTY(uint version READ version)
public:
    explicit ScreenCastAdaptor(FakePortal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}
    // Hidden (1) and embedded (2) cursor modes; the session asks for 2, the cursor drawn into the
    // stream.
    uint cursorModes() const { return 1 | 2; }
    uint version() const { return 4; }

public slots:
    // Logged as plain "CreateSession", so a log that begins with it shows a negotiation over
    // ScreenCast alone.
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        return m_portal->createSession(QStringLiteral("CreateSession"), options, call);
    }
    // The options are stored before the request is answered, so they are in the log once the
    // session has acted on the Response.
    QDBusObjectPath SelectSources(const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& call) {
        {
            std::lock_guard guard(m_portal->m_log.lock);
            m_portal->m_log.sourceOptions = options;
        }
        return m_portal->request(QStringLiteral("SelectSources"), options, call);
    }
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options,
                          const QDBusMessage& call) {
        return m_portal->start(options, call);
    }
    // Nothing serves the other end of the socket pair, so a client reading PipeWire from it
    // receives no frames.
    QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath&, const QVariantMap&) {
        if (m_portal->m_sockets[0] < 0)
            socketpair(AF_UNIX, SOCK_STREAM, 0, m_portal->m_sockets);
        return QDBusUnixFileDescriptor(m_portal->m_sockets[0]);
    }

private:
    FakePortal* m_portal;
};

class RemoteDesktopAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint AvailableDeviceTypes READ deviceTypes)
public:
    explicit RemoteDesktopAdaptor(FakePortal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}
    uint deviceTypes() const { return 1 | 2; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        return m_portal->createSession(QStringLiteral("RemoteDesktop.CreateSession"), options, call);
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& call) {
        {
            std::lock_guard guard(m_portal->m_log.lock);
            m_portal->m_log.deviceTypes = options.value(QStringLiteral("types")).toUInt();
        }
        return m_portal->request(QStringLiteral("SelectDevices"), options, call);
    }
    // Shares start() with the ScreenCast interface, so both log "Start" and return the same
    // stream.
    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options,
                          const QDBusMessage& call) {
        return m_portal->start(options, call);
    }
    // Notifications are only recorded; the test reads them back in order from the log.
    void NotifyPointerMotionAbsolute(const QDBusObjectPath&, const QVariantMap&, uint stream, double x, double y) {
        record({QStringLiteral("motion"), stream, x, y});
    }
    void NotifyPointerButton(const QDBusObjectPath&, const QVariantMap&, int button, uint state) {
        record({QStringLiteral("button"), button, state});
    }
    void NotifyKeyboardKeysym(const QDBusObjectPath&, const QVariantMap&, int keysym, uint state) {
        record({QStringLiteral("keysym"), keysym, state});
    }

private:
    void record(const QVariantList& call) {
        std::lock_guard guard(m_portal->m_log.lock);
        m_portal->m_log.notifications << call;
    }
    FakePortal* m_portal;
};

// A session bus of the test's own, with the fake portal on a thread of its own.
class PrivatePortal {
public:
    // Any early return leaves m_address empty, which ok() reports: a missing dbus-daemon, or one
    // that prints no address within ten seconds.
    PrivatePortal(bool remoteDesktop, bool cancel) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        // A session bus listening on a socket inside the temporary directory, with EXTERNAL
        // authentication and a policy that lets any connection own names and send anywhere.
        f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig>"
                               "<type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                    .arg(m_dir.filePath(QStringLiteral("bus")))
                    .toUtf8());
        f.close();
        // --nofork keeps the daemon as this child process so terminate() stops it; --print-address
        // writes the bus address as the first line read below.
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!m_daemon.waitForReadyRead(10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();

        qDBusRegisterMetaType<FakeStream>();
        qDBusRegisterMetaType<QList<FakeStream>>();
        // A helper object moved to the portal thread lets invokeMethod run the setup there, so the
        // connection and the portal live on that thread and its event loop answers the calls. The
        // blocking connection returns only after the service name is registered, so the client
        // never calls a name that does not exist yet.
        QObject* context = new QObject;
        context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            context,
            [this, remoteDesktop, cancel, context] {
                // The /portal and /client suffixes name two separate connections, so the client
                // reaches the portal as a different sender on the bus.
                QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_address + QStringLiteral("/portal"));
                m_portal = new FakePortal(bus, remoteDesktop, cancel, log);
                new ScreenCastAdaptor(m_portal);
                if (remoteDesktop)
                    new RemoteDesktopAdaptor(m_portal);
                bus.registerObject(kDesktop, m_portal);
                bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
                delete context;
            },
            Qt::BlockingQueuedConnection);
    }

    // The portal is deleted on its own thread before that thread stops; then both named
    // connections are dropped and the daemon is stopped last.
    ~PrivatePortal() {
        if (m_portal)
            QMetaObject::invokeMethod(
                m_portal, [this] { delete m_portal; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(m_address + QStringLiteral("/portal"));
        QDBusConnection::disconnectFromBus(m_address + QStringLiteral("/client"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    bool ok() const { return !m_address.isEmpty(); }
    // Connecting again under the same name returns the already open /client connection rather than
    // a new one.
    QDBusConnection clientBus() const {
        return QDBusConnection::connectToBus(m_address, m_address + QStringLiteral("/client"));
    }

    PortalLog log;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    FakePortal* m_portal = nullptr;
};

// Copies the list under the lock so the caller can use it after the lock is released.
QStringList callsOf(PortalLog& log) {
    std::lock_guard guard(log.lock);
    return log.calls;
}

} // namespace

TEST(Portal, RemoteDesktopGivesTheScreenAndInput) {
    PrivatePortal portal(true, false);
    if (!portal.ok())
        GTEST_SKIP() << "dbus-daemon is not installed";
    auto session = std::make_shared<platform::PortalSession>(portal.clientBus(), true);
    int readies = 0;
    QObject::connect(session.get(), &platform::PortalSession::ready, [&] { ++readies; });
    session->start();
    // On a timeout the calls logged so far are printed, which shows the step where the negotiation
    // stopped.
    ASSERT_TRUE(waitUntil([&] { return session->state() != platform::PortalSession::State::Negotiating; }))
        << callsOf(portal.log).join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(session->state(), platform::PortalSession::State::Ready) << session->error().toStdString();
    EXPECT_EQ(readies, 1);
    // With RemoteDesktop the session is created on that interface, devices are chosen before
    // sources, and one Start serves both.
    EXPECT_EQ(callsOf(portal.log),
              (QStringList{QStringLiteral("RemoteDesktop.CreateSession"), QStringLiteral("SelectDevices"),
                           QStringLiteral("SelectSources"), QStringLiteral("Start")}));
    {
        std::lock_guard guard(portal.log.lock);
        EXPECT_EQ(portal.log.deviceTypes, 3u);
        // Sources of type 1, a monitor.
        EXPECT_EQ(portal.log.sourceOptions.value(QStringLiteral("types")).toUInt(), 1u);
        EXPECT_EQ(portal.log.sourceOptions.value(QStringLiteral("cursor_mode")).toUInt(), 2u); // drawn by the portal
    }
    EXPECT_EQ(session->nodeId(), 57u);
    EXPECT_EQ(session->screen(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(session->inputAllowed());
    // The descriptor handed out by OpenPipeWireRemote; nothing serves it here, so it is closed at
    // once.
    const int fd = session->takePipeWireFd();
    EXPECT_GE(fd, 0);
    ::close(fd);

    // Input in stream pixels: the middle of the range is the middle of the screen.
    auto injector = platform::makePortalInputInjector(session);
    // Positions run from 0 to 65535 across the stream: 32768 lands at x 640 of 1280 and 65535 at
    // the last row, 1023. The call at 0, 0 logs no motion, only a press of button 0x110; key flag
    // 0 presses and flag 2 releases keysym 0x61.
    EXPECT_TRUE(injector->mouse(0x8001, 32768, 65535, 0));
    EXPECT_TRUE(injector->mouse(0x8002, 0, 0, 0));
    EXPECT_TRUE(injector->key(0x41, 0x1E, 0));
    EXPECT_TRUE(injector->key(0x41, 0x1E, 2));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(portal.log.lock);
        return portal.log.notifications.size() == 4;
    }));
    std::lock_guard guard(portal.log.lock);
    EXPECT_EQ(portal.log.notifications[0], (QVariantList{QStringLiteral("motion"), 57u, 640.0, 1023.0}));
    EXPECT_EQ(portal.log.notifications[1], (QVariantList{QStringLiteral("button"), 0x110, 1u}));
    EXPECT_EQ(portal.log.notifications[2], (QVariantList{QStringLiteral("keysym"), 0x61, 1u}));
    EXPECT_EQ(portal.log.notifications[3], (QVariantList{QStringLiteral("keysym"), 0x61, 0u}));
}

TEST(Portal, ScreenCastAloneAndACancelledDialog) {
    {
        PrivatePortal portal(false, false);
        if (!portal.ok())
            GTEST_SKIP() << "dbus-daemon is not installed";
        auto session = std::make_shared<platform::PortalSession>(portal.clientBus(), true);
        auto grabber = platform::makePortalScreenGrabber(session);
        grabber->prepare();
        ASSERT_TRUE(waitUntil([&] { return session->state() == platform::PortalSession::State::Ready; }));
        EXPECT_EQ(callsOf(portal.log).front(), QStringLiteral("CreateSession"));
        EXPECT_FALSE(session->inputAllowed());
        // Without RemoteDesktop no devices were granted, so input is refused at once instead of
        // sent.
        EXPECT_FALSE(platform::makePortalInputInjector(session)->mouse(0x8001, 1, 1, 0));
        // No PipeWire server answers on the fake's socket: no frames, and no harm.
        platform::BgrxImage image;
        EXPECT_FALSE(grabber->grab(QRect(0, 0, 10, 10), image));
        EXPECT_EQ(image.width, 10);
        EXPECT_TRUE(grabber->screen().isEmpty());
    }
    PrivatePortal portal(true, true);
    auto session = std::make_shared<platform::PortalSession>(portal.clientBus(), true);
    auto grabber = platform::makePortalScreenGrabber(session);
    grabber->prepare();
    // Start's Response code 1 turns the session Failed, and the grabber reports the cancellation
    // as its problem.
    ASSERT_TRUE(waitUntil([&] { return session->state() == platform::PortalSession::State::Failed; }));
    EXPECT_EQ(grabber->problem(), QStringLiteral("Sharing the screen was cancelled."));
}

TEST(Portal, StreamFramesBecomeBlueGreenRedPictures) {
    // Two pixels a row, rows padded to 12 bytes; pixel (1, 1) is pure red in each layout.
    struct Case {
        platform::StreamPixels layout;
        std::uint8_t red[4];
    };
    for (const Case& c : std::initializer_list<Case>{{platform::StreamPixels::Bgrx, {0, 0, 255, 0}},
                                                     {platform::StreamPixels::Bgra, {0, 0, 255, 255}},
                                                     {platform::StreamPixels::Rgbx, {255, 0, 0, 0}},
                                                     {platform::StreamPixels::Rgba, {255, 0, 0, 255}},
                                                     {platform::StreamPixels::Xbgr, {0, 0, 0, 255}},
                                                     {platform::StreamPixels::Xrgb, {0, 255, 0, 0}}}) {
        // Two rows of 12 bytes; the red pixel is written at 12 + 4, pixel 1 of row 1. Each layout
        // puts red at a different byte: Xbgr holds it last, Xrgb second.
        std::uint8_t frame[24] = {};
        std::copy(c.red, c.red + 4, frame + 12 + 4);
        platform::BgrxImage out;
        platform::convertStreamFrame(frame, 12, 2, 2, c.layout, out);
        ASSERT_EQ(out.width, 2);
        // Output is blue, green, red, unused, so byte 2 of pixel 1 must be 255 whatever the source
        // layout, while row 0 stays black.
        EXPECT_EQ(out.row(1)[4 + 2], 255) << int(c.layout);
        EXPECT_EQ(out.row(1)[4 + 0], 0) << int(c.layout);
        EXPECT_EQ(out.row(1)[4 + 1], 0) << int(c.layout);
        EXPECT_EQ(out.row(0)[2], 0) << int(c.layout);
    }
}

#include "PortalTests.moc"
