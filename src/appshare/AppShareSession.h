#pragma once
// TAppShareSession: screen sharing as the session sees it. It handles codes 141 (start), 142 (stop), 144
// (frames), 145 (control grants), 147 (remote input), 149 (state) and 150, sends them, runs the sharer's frame
// timer and keeps the viewer's picture. The windows (viewer, control bar, banner) follow its signals; it never
// touches a widget, so the bot and the tests run it as it is.
//
// One share runs per room. A client whose own share starts becomes the sharer (a client playing a recording is
// always a viewer); every other client becomes a viewer. Remote control: the sharer gives control to one
// participant; that participant's viewer forwards its mouse and keys, and the sharer injects them.
//
// Main thread only: handlers run through the dispatcher, the frame tick on a main-thread timer.

#include "appshare/ShareSettings.h"
#include "protocol/TDM.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace platform {
class InputInjector;
class ScreenGrabber;
} // namespace platform

namespace appshare {

class TFrameBitmap;
class TSharer;
class TShareViewer;

/// Marks of the participant list (its sharing icon).
enum TShareMark : int { kNoMark = 0, kSharingMark = 1, kControlMark = 2 };

class TAppShareSession : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    /// Registers the sharing codes and the hub's stopSharing hook. The grabber and the injector may be null
    /// (no display): the client can then view and control others' screens, but neither share nor be controlled.
    TAppShareSession(protocol::TDM& tdm, std::shared_ptr<platform::ScreenGrabber> grabber,
                     std::shared_ptr<platform::InputInjector> injector);
    ~TAppShareSession() override;

    // --- state
    /// 0 none, 1 running, 2 paused.
    int shareState() const { return m_state; }
    bool sharing() const { return m_sharer != nullptr; }
    bool viewing() const { return m_viewer != nullptr; }
    /// The running session's record (valid while shareState() is not 0).
    const wire::ShareInfo& info() const { return m_info; }
    /// "<name> sharing <title>", with " (PAUSED)" while paused.
    QString viewTitle() const;
    /// The user id of the participant in control, 0 when none.
    std::int32_t controller() const { return m_controller; }
    /// This viewer forwards its mouse and keys to the sharer.
    bool forwarding() const { return m_forwarding; }
    /// The viewer's picture; null when not viewing.
    const TFrameBitmap* picture() const;
    int lastAppliedFrame() const;
    int framesSent() const;
    /// Remote-input records injected, and those dropped for coming from someone without control or while not
    /// sharing.
    int injectedInputs() const { return m_injected; }
    int refusedInputs() const { return m_refusedInputs; }
    platform::ScreenGrabber* grabber() const { return m_grabber.get(); }

    /// The "Screen" action: a moderator in a room whose sharing feature is on, connected, not in playback,
    /// with a screen to capture, while no share runs.
    bool mayShare() const;

    // --- the sharer
    /// Start in the dialog: the record goes to the room; the session starts when the room echoes it.
    void StartSharing(const wire::ShareInfo& info, const TShareChoice& choice);
    /// "Stop": the frame timer stops, frames still queued are dropped and the room is told.
    void StopSharing();
    /// One tick of the frame timer (public for tests and benchmarks).
    void FrameTick();
    /// "Give Control" / "Deprive" for a participant other than the own user; only while sharing.
    void GiveControl(std::int32_t userId, bool give);

    // --- the viewer
    /// A record of the viewer's mouse or keyboard, sent at once while forwarding is on.
    void SendInput(const wire::InputRecord& record);

signals:
    void shareStateChanged(int state);
    /// This client became a viewer of a (re)started share: show the sharing view, fitted.
    void viewerStarted(const QString& title);
    void viewerTitleChanged(const QString& title);
    /// A frame was applied to the picture: repaint.
    void frameApplied(int frameNumber);
    /// The share ended for this viewer: its picture is gone.
    void viewerStopped();
    /// Own share started (the main window hides, the control bar shows) or ended.
    void sharerStarted();
    void sharerStopped();
    /// A participant's mark in the list: kSharingMark, kControlMark or kNoMark.
    void shareMarkChanged(std::int32_t userId, int mark);
    /// Who controls the shared screen (0: nobody); the sharer shows the banner from it.
    void controllerChanged(std::int32_t userId);
    void forwardingChanged(bool on);

private:
    void registerHandlers();
    void onStartShare(const protocol::Message& m);
    void onStopShare(const protocol::Message& m);
    void onScreenFrame(const protocol::Message& m);
    void onControlGrant(const protocol::Message& m);
    void onRemoteInput(const protocol::Message& m);
    /// Absolute points arrive over the shared frame; the injector spreads them over the whole screen.
    void injectMouse(const wire::InputRecord& record);
    void onShareState(const protocol::Message& m);
    void onShareJoin(const protocol::Message& m);
    void startAsSharer();
    void startAsViewer();
    /// Ends the session on this client (StopShare, or the connection going away).
    void endSession();
    void setController(std::int32_t userId);
    void setForwarding(bool on);
    void setState(int state);
    /// After a frame could not be decoded: asks the room for the share again, which brings a key frame.
    void requestKeyFrame();

    protocol::TDM& m_tdm;
    std::shared_ptr<platform::ScreenGrabber> m_grabber;
    std::shared_ptr<platform::InputInjector> m_injector;
    wire::ShareInfo m_info;
    int m_state = 0;
    TShareChoice m_choice; ///< the local choices of the own share being started
    std::unique_ptr<TSharer> m_sharer;
    std::unique_ptr<TShareViewer> m_viewer;
    QTimer m_tmrFrame;
    wire::Bytes m_frameBody;
    std::int32_t m_controller = 0;
    bool m_forwarding = false;
    int m_injected = 0;
    int m_refusedInputs = 0;
    std::int32_t m_shareJoinValue = 0; ///< the first i32 of the reply to 150; kept, not used
    qint64 m_lastKeyRequestMs = -1;
};

} // namespace appshare
