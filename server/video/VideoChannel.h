#pragma once
// One video connection (marker 252): the join (106), checked against a logged-in main connection in that room
// from the same address with its password, then, as broadcaster, the announcement (109) and the frames (111),
// or, as viewer, the description request (110) and the frame requests (112). Frames are never pushed: each 112 is
// answered with the next frame the viewer needs, or a status saying there is none. A join repeats a password, so
// failed joins back off like failed sign-ins. Used on the io thread only.

#include "server/net/Connection.h"
#include "server/video/VideoHub.h"

namespace roomd {

class TRoomServer;
class TRoom;

class TVideoChannel : public TChannel {
public:
    TVideoChannel(TRoomServer& server, TConnection& connection)
        : m_server(server), m_connection(connection), m_throttle(connection.executor()) {}

    void start() override;
    /// Before the join only the join; then each role's own codes, at their records' lengths (a broadcaster's frame
    /// up to wire::kMaxVideoFrameBytes); anything else is skipped unread.
    TFrameRule frameRule(std::uint16_t code) const override;
    void onFrame(const TFrame& frame) override;
    void onClosed() override;

    /// Closes the connection; a broadcast it carried ends.
    void end(const std::string& reason);

private:
    void onJoin(const TFrame& frame);
    void checkJoin(const wire::VideoJoin& join);
    void answer(std::uint16_t command, std::uint16_t status, std::span<const std::uint8_t> payload = {});
    void onAnnounce(const TFrame& frame);
    void onFrameFromBroadcaster(const TFrame& frame);
    void onDescriptionRequest(const TFrame& frame);
    void onFrameRequest();
    void endStream();

    TRoomServer& m_server;
    TConnection& m_connection;
    std::int32_t m_userId = 0;
    TRoom* m_room = nullptr; ///< rooms live as long as the server
    wire::VideoRole m_role = wire::VideoViewer;
    bool m_joined = false;
    bool m_joining = false; ///< a join waits for its check
    /// Holds a join back while its address is backing off after failed joins or sign-ins.
    asio::steady_timer m_throttle;

    std::shared_ptr<TVideoStream> m_stream; ///< broadcaster: the own stream once announced
    // Viewer: the stream watched, the newest frame it got, whether it had a key frame of it yet.
    std::shared_ptr<TVideoStream> m_watching;
    std::uint64_t m_lastSent = 0;
    bool m_hadKeyFrame = false;
};

} // namespace roomd
