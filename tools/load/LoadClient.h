#pragma once
// One scripted member of a load run on the shared event loop: the version check, the login, the room entry,
// then chat lines and board strokes on request. Lines it receives carry their send time, so it measures their
// delivery latency; strokes it receives are counted.
// Frames are cut by the server's own receive buffer, so a broken stream ends the client, never the run.

#include "LoadStats.h"
#include "server/net/ReceiveBuffer.h"

#include <asio.hpp>

#include <deque>
#include <memory>
#include <string>

namespace load {

/// One account of a join link: AUR7JOIN://host,port,user,password,room/
struct TAccount {
    std::string host;
    std::uint16_t port = 0;
    std::string userName;
    std::string password;
    std::int32_t room = 0;
};

/// Parses a join link; false when it is not one.
bool parseJoinLink(const std::string& link, TAccount& out);

/// The text of a load line: its send time on the steady clock, so a receiver on this machine can tell its age.
std::string stampedText(TClock::time_point sentAt);
/// The send time back from a load line's text; false for any other text.
bool readStamp(const std::string& text, TClock::time_point& sentAt);

class TLoadClient : public std::enable_shared_from_this<TLoadClient> {
public:
    enum class TState { Connecting, Version, Login, Entering, InRoom, Closed };

    TLoadClient(asio::io_context& io, TAccount account, TLoadStats& stats);

    void start(const asio::ip::tcp::endpoint& server);
    /// A public chat line stamped with the time now; only in the room.
    void sayLine();
    /// A new freehand object on board 1, as the whiteboard's pencil makes it; needs the board permission (a
    /// moderator).
    void drawStroke();
    void close();

    TState state() const { return m_state; }
    std::int32_t room() const { return m_account.room; }

private:
    void readMore();
    /// Reads what else waits in the socket after a full read; false once the client has failed.
    bool readWaiting();
    /// Handles every whole frame received; false once the client has closed.
    bool handleFrames();
    void onFrame(const roomd::TFrame& frame);
    void onChat(const roomd::TFrame& frame);
    void fail();
    void send(wire::Bytes bytes);
    void sendFrame(std::uint16_t command, std::span<const std::uint8_t> payload);
    void writeNext();

    asio::ip::tcp::socket m_socket;
    TAccount m_account;
    TLoadStats& m_stats;
    TState m_state = TState::Connecting;
    std::int32_t m_userId = 0;
    std::int32_t m_lastObjectId = 0;
    roomd::TReceiveBuffer m_in;
    std::deque<wire::Bytes> m_out;
    bool m_writing = false;
};

} // namespace load
