/*
 * Negotiates a desktop-portal screen cast, or a RemoteDesktop session that also carries input, as
 * a chain of asynchronous D-Bus calls, then hands out a PipeWire descriptor and forwards pointer
 * and key events. start() reads the portal's properties, and each request() registers for its
 * Response before the call goes out. onResponse() moves m_step along CreateSession, SelectDevices
 * (RemoteDesktop only), SelectSources and Start, and then calls openPipeWireRemote(). fail() can
 * end the chain at any point, and clearing m_step makes late replies harmless. portalSession()
 * keeps one shared instance alive only while something holds it.
 */
#include "platform/screen/PortalSession.h"

#include "platform/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

using portal::kPath;
using portal::kRequestInterface;
using portal::kService;
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

// Source and device types, cursor modes, as the portal numbers them.
constexpr uint kMonitor = 1;
constexpr uint kKeyboardAndPointer = 3;
constexpr uint kCursorHidden = 1;
constexpr uint kCursorEmbedded = 2;

} // namespace

PortalSession::PortalSession(QDBusConnection bus, bool withInput, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_withInput(withInput) {}

PortalSession::~PortalSession() {
    // Only a session the portal has created has a handle; closing it is fire-and-forget because
    // the object is going away.
    if (!m_sessionHandle.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            kService, m_sessionHandle, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    if (m_pipeWireFd >= 0)
        ::close(m_pipeWireFd);
}

QString PortalSession::nextToken() {
    // Each token carries a fresh counter value, so request and session handles never repeat within
    // one session object.
    return QStringLiteral("aulora%1").arg(++m_tokenCounter);
}

int PortalSession::takePipeWireFd() {
    // The session keeps its own descriptor; each call returns a new duplicate, so repeated callers
    // each own and close their own copy.
    return m_pipeWireFd >= 0 ? ::dup(m_pipeWireFd) : -1;
}

void PortalSession::fail(const QString& why) {
    m_state = State::Failed;
    // Clearing the step makes a Response or reply that arrives after the failure change nothing in
    // onResponse or in request's watcher.
    m_step = Step::None;
    m_error = why;
    emit failed(why);
}

// First what the portal offers: the cursor modes of ScreenCast and, when input is wanted, whether RemoteDesktop
// is there at all.
void PortalSession::start() {
    // A Failed or Idle session may start again; a running or finished one ignores the call.
    if (m_state == State::Negotiating || m_state == State::Ready)
        return;
    m_state = State::Negotiating;
    m_error.clear();
    m_inputAllowed = false;
    auto get = [this](const QString& interface, const QString& property) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << interface << property;
        return m_bus.asyncCall(call);
    };
    auto* cursor = new QDBusPendingCallWatcher(get(kScreenCast, QStringLiteral("AvailableCursorModes")), this);
    connect(cursor, &QDBusPendingCallWatcher::finished, this, [this, get](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> modes = *w;
        // Only a missing portal service is fatal; any other error leaves the cursor modes at 0, so
        // SelectSources sends no cursor_mode.
        if (modes.isError() && modes.error().type() == QDBusError::ServiceUnknown) {
            fail(QStringLiteral("No desktop portal answers on the session bus."));
            return;
        }
        m_cursorModes = modes.isError() ? 0 : modes.value().variant().toUInt();
        if (!m_withInput) {
            createSession();
            return;
        }
        auto* devices = new QDBusPendingCallWatcher(get(kRemoteDesktop, QStringLiteral("AvailableDeviceTypes")), this);
        connect(devices, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* d) {
            d->deleteLater();
            const QDBusPendingReply<QDBusVariant> types = *d;
            // RemoteDesktop is used when the reported device types share any bit with
            // kKeyboardAndPointer; otherwise the plain ScreenCast path runs.
            m_useRemoteDesktop = !types.isError() && (types.value().variant().toUInt() & kKeyboardAndPointer);
            createSession();
        });
    });
}

void PortalSession::request(Step step, const QString& interface, const QString& method, QVariantList arguments,
                            QVariantMap options) {
    const QString token = nextToken();
    // The portal builds the request object's path from this token, which is what lets the path be
    // predicted.
    options.insert(QStringLiteral("handle_token"), token);
    // The answer may come before the call returns: listen where it will come first.
    m_requestPath = portal::requestPath(m_bus, token);
    m_bus.connect(kService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
    m_step = step;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    // The options dictionary always goes last, as the portal methods take it.
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Captured by value, so the watcher can tell whether a newer request has replaced
    // m_requestPath by the time the reply comes.
    const QString predicted = m_requestPath;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method, predicted](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            fail(QStringLiteral("The desktop portal refused %1: %2").arg(method, reply.error().message()));
            return;
        }
        // Portals older than the predictable paths answer on the path they return. The answer may also have come
        // already, and the next request be waiting on a path of its own: then this reply changes nothing.
        if (predicted == m_requestPath && reply.value().path() != predicted && m_step != Step::None) {
            m_bus.disconnect(kService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(uint, QVariantMap)));
            m_requestPath = reply.value().path();
            m_bus.connect(kService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                          SLOT(onResponse(uint, QVariantMap)));
        }
    });
}

void PortalSession::onResponse(uint response, const QVariantMap& results) {
    // Each request object answers once, so the subscription is dropped before anything else.
    m_bus.disconnect(kService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    // The step is cleared before the next request sets a new one; a stray Response with no step
    // pending falls to Step::None and does nothing.
    const Step step = std::exchange(m_step, Step::None);
    // Response 1 is treated as the user cancelling; any other non-zero code is reported as a
    // refusal.
    if (response != 0) {
        fail(response == 1 ? QStringLiteral("Sharing the screen was cancelled.")
                           : QStringLiteral("The desktop portal did not allow sharing the screen."));
        return;
    }
    switch (step) {
    case Step::CreateSession:
        m_sessionHandle = results.value(QStringLiteral("session_handle")).toString();
        // RemoteDesktop selects devices before sources; ScreenCast goes straight to sources.
        m_useRemoteDesktop ? selectDevices() : selectSources();
        break;
    case Step::SelectDevices:
        selectSources();
        break;
    case Step::SelectSources:
        startSession();
        break;
    case Step::Start:
        readStreams(results);
        // readStreams may have failed, in which case the state is Failed and no remote is opened.
        if (m_state == State::Negotiating) {
            m_inputAllowed =
                m_useRemoteDesktop && (results.value(QStringLiteral("devices")).toUInt() & kKeyboardAndPointer) != 0;
            openPipeWireRemote();
        }
        break;
    case Step::None:
        break;
    }
}

void PortalSession::createSession() {
    // The options are built before request runs, so on a fresh object the session token takes
    // counter value 1 and the request's handle token takes 2.
    request(Step::CreateSession, m_useRemoteDesktop ? kRemoteDesktop : kScreenCast, QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), nextToken()}});
}

void PortalSession::selectDevices() {
    // Asks for keyboard and pointer on the session handle that CreateSession returned.
    request(Step::SelectDevices, kRemoteDesktop, QStringLiteral("SelectDevices"),
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle))}, {{QStringLiteral("types"), kKeyboardAndPointer}});
}

// One monitor, with the cursor drawn into the frames when the portal can (the capture then draws none itself).
void PortalSession::selectSources() {
    QVariantMap options{{QStringLiteral("types"), kMonitor}, {QStringLiteral("multiple"), false}};
    // Embedded is preferred over hidden: for modes 3 the cursor is embedded, for 1 it is hidden,
    // and for 0 no cursor_mode is sent.
    if (m_cursorModes & kCursorEmbedded)
        options.insert(QStringLiteral("cursor_mode"), kCursorEmbedded);
    else if (m_cursorModes & kCursorHidden)
        options.insert(QStringLiteral("cursor_mode"), kCursorHidden);
    // Sources are always chosen through ScreenCast, even on a RemoteDesktop session.
    request(Step::SelectSources, kScreenCast, QStringLiteral("SelectSources"),
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle))}, options);
}

void PortalSession::startSession() {
    // Start takes the session, an empty parent-window string, and empty options.
    request(Step::Start, m_useRemoteDesktop ? kRemoteDesktop : kScreenCast, QStringLiteral("Start"),
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QString()}, {});
}

// "streams" is a(ua{sv}): a node id and its properties, of which "position" (ii) and "size" (ii) place it.
void PortalSession::readStreams(const QVariantMap& results) {
    // The streams arrive undemarshalled, as a raw QDBusArgument, and are read by hand.
    const QDBusArgument streams = results.value(QStringLiteral("streams")).value<QDBusArgument>();
    std::optional<std::pair<uint, QVariantMap>> first;
    streams.beginArray();
    while (!streams.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        streams.beginStructure();
        streams >> node >> properties;
        streams.endStructure();
        // Every entry is still read so the array is consumed fully; only the first one is kept.
        if (!first)
            first.emplace(node, properties);
    }
    streams.endArray();
    if (!first) {
        fail(QStringLiteral("The desktop portal offered no screen."));
        return;
    }
    m_nodeId = first->first;
    const QVariant size = first->second.value(QStringLiteral("size"));
    const QVariant position = first->second.value(QStringLiteral("position"));
    // A missing position or size leaves that part zero, so the screen rect can be empty.
    m_screen = QRect(position.isValid() ? qdbus_cast<QPoint>(position) : QPoint(),
                     size.isValid() ? qdbus_cast<QSize>(size) : QSize());
}

void PortalSession::openPipeWireRemote() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    // Options are empty; only the session handle matters here.
    call << QVariant::fromValue(QDBusObjectPath(m_sessionHandle)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError() || !reply.value().isValid()) {
            fail(QStringLiteral("The desktop portal gave no PipeWire connection."));
            return;
        }
        // The reply's descriptor object closes its own copy when it is destroyed, so a duplicate
        // is kept.
        m_pipeWireFd = ::dup(reply.value().fileDescriptor());
        m_state = State::Ready;
        emit ready();
    });
}

void PortalSession::notify(const QString& method, const QVariantList& arguments) {
    // Input is dropped silently unless Start granted keyboard and pointer.
    if (!m_inputAllowed)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    // Every Notify method starts with the session handle and an empty options map, followed by its
    // own arguments.
    QVariantList all{QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QVariantMap()};
    all.append(arguments);
    call.setArguments(all);
    m_bus.asyncCall(call);
}

void PortalSession::movePointer(double x, double y) {
    // Absolute motion is given on the stream's node, in that stream's coordinates.
    notify(QStringLiteral("NotifyPointerMotionAbsolute"), {m_nodeId, x, y});
}

void PortalSession::pressButton(int button, bool pressed) {
    // The button state goes as an unsigned 1 for pressed and 0 for released.
    notify(QStringLiteral("NotifyPointerButton"), {button, uint(pressed ? 1 : 0)});
}

void PortalSession::pressKeysym(std::uint32_t keysym, bool pressed) {
    // The keysym goes as a signed int, with the state as an unsigned 1 or 0.
    notify(QStringLiteral("NotifyKeyboardKeysym"), {int(keysym), uint(pressed ? 1 : 0)});
}

std::shared_ptr<PortalSession> portalSession() {
    static std::mutex lock;
    // Held weakly, so the session ends with its last holder and the next call makes a new one.
    static std::weak_ptr<PortalSession> made;
    // The lock keeps two threads from each making a session at once.
    std::lock_guard guard(lock);
    auto session = made.lock();
    if (!session) {
        session = std::make_shared<PortalSession>(QDBusConnection::sessionBus(), true);
        made = session;
    }
    return session;
}

} // namespace platform
