/*
 * Connects the session to webcam video. Handlers for the start and stop notices post a window
 * message. Connection configs are built from the session's server, proxy and own user. It creates
 * the broadcaster and viewer cores and follows the broadcaster's signals to keep whether the own
 * broadcast runs.
 */
#include "video/VideoSession.h"

#include "protocol/MessageCatalogue.h"
#include "wire/Text.h"

namespace video {

using protocol::Msg;

TVideoChannelConfig sessionVideoConfig(protocol::TDM& tdm) {
    TVideoChannelConfig c;
    c.host = tdm.vcrClient().host();
    c.port = tdm.vcrClient().port();
    c.proxy = tdm.proxySettings();
    c.join.userId = tdm.ownUserId();
    // The sign-in password is converted from UTF-8 to the single-byte code page before it is put
    // in the join.
    c.join.password = wire::utf8ToCp1252(tdm.signInPassword().toStdString());
    c.join.userName = tdm.ownUser().userName();
    c.join.room = tdm.ownRoom();
    // The lambda captures tdm by reference, so the TDM must outlive this config and every
    // connection that calls it.
    c.checkVersion = [&tdm](net::TcpClient& connection, std::uint32_t marker) {
        return tdm.checkVersion(connection, marker, true);
    };
    return c;
}

TVideoSession::TVideoSession(protocol::TDM& tdm) : m_tdm(tdm) {
    auto& d = m_tdm.dispatcher();
    // Both notices share one handler, and the flag tells a start from a stop.
    d.registerHandler(code(Msg::msgVideoNotice107), [this](const protocol::Message& m) { onNotice(m, true); });
    d.registerHandler(code(Msg::msgVideoNotice108), [this](const protocol::Message& m) { onNotice(m, false); });
}

// A recording replays no broadcast: there is no video connection to watch it on.
void TVideoSession::onNotice(const protocol::Message& m, bool started) {
    if (started && m_tdm.playback())
        return;
    // Stop notices are still posted during playback.
    m_tdm.post(protocol::WM::Webcam, m.header.userId, started ? 1 : 0);
}

std::unique_ptr<TVideoBroadcast> TVideoSession::createBroadcast(std::shared_ptr<platform::CameraBackend> cameras) {
    auto broadcast = std::make_unique<TVideoBroadcast>(sessionVideoConfig(m_tdm), broadcastSettings(m_tdm.settings()),
                                                       std::move(cameras));
    connect(broadcast.get(), &TVideoBroadcast::runningChanged, this, &TVideoSession::setVideoRunning);
    // Destroying the core clears the running flag, so the flag cannot stay set after the broadcast
    // is gone.
    connect(broadcast.get(), &QObject::destroyed, this, [this] { setVideoRunning(false); });
    return broadcast;
}

std::unique_ptr<TVideoViewer> TVideoSession::createViewer(std::int32_t viewedUser) {
    return std::make_unique<TVideoViewer>(sessionVideoConfig(m_tdm), viewedUser, m_tdm.settings().VideoBPS);
}

void TVideoSession::setVideoRunning(bool running) {
    // std::exchange stores the new value and returns the old one, so the signal fires only on a
    // change. A false from runningChanged followed by one from destroyed is emitted once.
    if (std::exchange(m_videoRunning, running) != running)
        emit videoRunningChanged(running);
}

} // namespace video
