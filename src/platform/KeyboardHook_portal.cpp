// The Wayland push-to-talk hook: a global shortcut of the desktop portal (org.freedesktop.portal.GlobalShortcuts).
// Wayland gives no application the keys of other windows; the portal lets the desktop bind a shortcut, after
// the user agreed in the desktop's own dialog, and reports its presses and releases. Every call is asynchronous,
// so the main thread never waits for the portal; until the desktop bound the shortcut the hook is inactive and
// push-to-talk follows the main window's keys.

#include "platform/KeyboardHook.h"
#include "platform/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace platform {

namespace {

using portal::kPath;
using portal::kService;
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kShortcutId = QStringLiteral("push-to-talk");

/// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& a, const PortalShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, PortalShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

} // namespace
} // namespace platform

Q_DECLARE_METATYPE(platform::PortalShortcut)

namespace platform {

namespace {

// The trigger the desktop is asked for, in the XDG shortcut trigger notation. A lone modifier is no
// trigger there, so for Ctrl and Shift the user picks one in the desktop's dialog.
QString preferredTrigger(int virtualKey) {
    switch (virtualKey) {
    case 0x1B:
        return QStringLiteral("Escape");
    case 0x13:
        return QStringLiteral("Pause");
    default:
        return {};
    }
}

class PortalKeyboardHook final : public KeyboardHook {
    Q_OBJECT
public:
    PortalKeyboardHook(QDBusConnection bus, int pushToTalkKey, KeyHookSink sink)
        : m_bus(std::move(bus)), m_key(pushToTalkKey), m_sink(std::move(sink)) {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        // The signal hooks find their slots' parameter types by name.
        qRegisterMetaType<QDBusObjectPath>("QDBusObjectPath");
        m_bus.connect(kService, kPath, kShortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        m_bus.connect(kService, kPath, kShortcutsInterface, QStringLiteral("Deactivated"), this,
                      SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        createSession();
    }

    bool active() const override { return m_active; }
    QString description() const override { return QStringLiteral("desktop shortcut"); }

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&) {
        report(session, id, true);
    }
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&) {
        report(session, id, false);
    }
    void onSessionCreated(uint response, const QVariantMap& results) {
        m_session = results.value(QStringLiteral("session_handle")).toString();
        if (response == 0 && !m_session.isEmpty())
            bindShortcut();
    }
    void onBound(uint response, const QVariantMap&) {
        if (response != 0 || m_active)
            return;
        m_active = true;
        emit activeChanged(true);
    }

private:
    // The answer is awaited on its request object before the call goes out, so it cannot be missed.
    QString newRequest(const char* slot) {
        const QString token = QStringLiteral("aulora%1").arg(QRandomGenerator::global()->generate());
        m_bus.connect(kService, portal::requestPath(m_bus, token), portal::kRequestInterface,
                      QStringLiteral("Response"), this, slot);
        return token;
    }

    void call(const QString& method, const QVariantList& arguments) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kShortcutsInterface, method);
        m.setArguments(arguments);
        // A portal that is missing or refuses leaves the hook inactive; nothing to report.
        m_bus.asyncCall(m);
    }

    void createSession() {
        const QString token = newRequest(SLOT(onSessionCreated(uint, QVariantMap)));
        call(QStringLiteral("CreateSession"),
             {QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), QStringLiteral("aulora_ptt")}}});
    }

    void bindShortcut() {
        QVariantMap properties{{QStringLiteral("description"), QStringLiteral("Push to talk")}};
        if (const QString trigger = preferredTrigger(m_key); !trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        const QList<PortalShortcut> shortcuts{{kShortcutId, properties}};
        const QString token = newRequest(SLOT(onBound(uint, QVariantMap)));
        call(QStringLiteral("BindShortcuts"),
             {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
              QVariantMap{{QStringLiteral("handle_token"), token}}});
    }

    void report(const QDBusObjectPath& session, const QString& id, bool pressed) {
        if (!m_active || session.path() != m_session || id != kShortcutId)
            return;
        // The desktop repeats nothing: one activation per press.
        m_sink(m_key, keyData(pressed, false, 0));
    }

    QDBusConnection m_bus;
    const int m_key;
    const KeyHookSink m_sink;
    QString m_session;
    bool m_active = false;
};

} // namespace

std::unique_ptr<KeyboardHook> makePortalKeyboardHook(const KeyboardHookOptions& options, KeyHookSink sink) {
    // Push-to-talk switched off asks the desktop for no shortcut.
    if (!waylandSession() || options.pushToTalkKey == 0)
        return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<PortalKeyboardHook>(bus, options.pushToTalkKey, std::move(sink));
}

} // namespace platform

#include "KeyboardHook_portal.moc"
