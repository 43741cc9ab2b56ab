#pragma once
// PortalSession: the screen of a Wayland session, asked of the desktop portal (xdg-desktop-portal) on the
// session bus. Where the portal offers RemoteDesktop, one session gives both the screen (a PipeWire stream) and
// the right to inject pointer and keyboard input; otherwise ScreenCast gives the screen alone. The user chooses the
// screen, and allows control, in the portal's own dialog, so the negotiation is asynchronous: start() begins it,
// ready() or failed() ends it. Every request's answer comes as a Response signal on a request object whose path
// the caller can predict from its handle token; the session listens there before it asks.
//
// Main thread (its D-Bus calls and signals run on the thread's event loop).

#include <QDBusConnection>
#include <QObject>
#include <QRect>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform {

class PortalSession : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Negotiating, Ready, Failed };
    /// Pointer buttons as the portal names them (Linux input event codes).
    static constexpr int kButtonLeft = 0x110;
    static constexpr int kButtonRight = 0x111;
    static constexpr int kButtonMiddle = 0x112;

    /// withInput: ask for RemoteDesktop (keyboard and pointer) when the portal has it.
    PortalSession(QDBusConnection bus, bool withInput, QObject* parent = nullptr);
    ~PortalSession() override;

    /// Begins the negotiation (again after a failure); nothing while it runs or once ready.
    void start();
    State state() const { return m_state; }
    QString error() const { return m_error; }

    /// The PipeWire node of the chosen screen and where that screen lies, once ready.
    std::uint32_t nodeId() const { return m_nodeId; }
    QRect screen() const { return m_screen; }
    /// A new descriptor of the PipeWire connection to the stream (the caller closes it); -1 when not ready.
    int takePipeWireFd();
    /// The portal granted keyboard and pointer input.
    bool inputAllowed() const { return m_inputAllowed; }

    /// Input through RemoteDesktop, in stream coordinates; nothing unless inputAllowed().
    void movePointer(double x, double y);
    void pressButton(int button, bool pressed);
    void pressKeysym(std::uint32_t keysym, bool pressed);

signals:
    void ready();
    void failed(const QString& why);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    enum class Step { None, CreateSession, SelectDevices, SelectSources, Start };

    void request(Step step, const QString& interface, const QString& method, QVariantList arguments,
                 QVariantMap options);
    void createSession();
    void selectDevices();
    void selectSources();
    void startSession();
    void openPipeWireRemote();
    void readStreams(const QVariantMap& results);
    void fail(const QString& why);
    void notify(const QString& method, const QVariantList& arguments);
    QString nextToken();

    QDBusConnection m_bus;
    bool m_withInput;
    bool m_useRemoteDesktop = false;
    State m_state = State::Idle;
    Step m_step = Step::None;
    QString m_error;
    QString m_requestPath;
    QString m_sessionHandle;
    uint m_cursorModes = 0;
    int m_tokenCounter = 0;
    std::uint32_t m_nodeId = 0;
    QRect m_screen;
    int m_pipeWireFd = -1;
    bool m_inputAllowed = false;
};

/// The program's portal session on the session bus, made on first use; shared by the screen grabber and the
/// input injector of a Wayland session.
std::shared_ptr<PortalSession> portalSession();

} // namespace platform
