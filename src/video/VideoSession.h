#pragma once
// TVideoSession: the session's side of webcam video. It turns the server's notices that a participant started
// (107) or stopped (108) broadcasting into window message 1063, says where and as whom video connections
// connect, makes the broadcaster and viewer cores from the session's settings, and keeps whether the own
// broadcast runs (one at a time). Main thread only.

#include "protocol/TDM.h"
#include "video/VideoBroadcast.h"
#include "video/VideoViewer.h"

#include <QObject>

namespace video {

/// Where and as whom the session's video connections connect: the main connection's server and proxy, the
/// own user with the sign-in password and name, the room.
TVideoChannelConfig sessionVideoConfig(protocol::TDM& tdm);

class TVideoSession : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    /// Registers the handlers of 107 and 108.
    explicit TVideoSession(protocol::TDM& tdm);

    /// The own participant may broadcast: moderator rights in a room whose webcam flag is on, as the room record
    /// and the server's status records say.
    bool mayBroadcast() const { return m_tdm.ownPermissions().webcamAllowed; }
    /// The own broadcast runs (videoRunning).
    bool videoRunning() const { return m_videoRunning; }

    /// A broadcaster core for the own camera; it reports to videoRunning() while it lives.
    std::unique_ptr<TVideoBroadcast>
    createBroadcast(std::shared_ptr<platform::CameraBackend> cameras = platform::cameraBackend());
    std::unique_ptr<TVideoViewer> createViewer(std::int32_t viewedUser);

signals:
    void videoRunningChanged(bool running);

private:
    void onNotice(const protocol::Message& m, bool started);
    void setVideoRunning(bool running);

    protocol::TDM& m_tdm;
    bool m_videoRunning = false;
};

} // namespace video
