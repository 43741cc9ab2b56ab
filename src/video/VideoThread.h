#pragma once
// TVideoThread: one video window's connection to the room server (channel marker 252). A broadcaster joins,
// announces its stream (109) and sends the frames its TVideoWriter takes from the frame queue (111); a viewer
// joins, asks for the description (110) and then for one frame at a time (112).
//
// Threads: connecting, the version check, the join and a broadcaster's announcement run on the video thread,
// so the window never waits for the network; the results and every answer (110, 112) are handed to the main
// thread, where the delegate runs while the video thread waits for it. The requests (110, 112) are written
// from the main thread and the frames from the writer, always under the write lock. stop() is called on the
// main thread; it disconnects the socket, which ends any read, and releases a pending hand-over.

#include "net/TcpClient.h"
#include "protocol/MainThreadGate.h"
#include "video/VideoMessages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace video {

class TeVideoBuffer;
class TVideoWriter;

/// Where and as whom a video connection connects.
struct TVideoChannelConfig {
    std::string host;
    int port = 0;
    net::ProxySettings proxy;
    TVideoJoin join;
    /// The unframed version check and channel marker on a freshly connected socket, without dialogs; returns
    /// the result code (0 accepted). Any thread.
    std::function<std::uint16_t(net::TcpClient& connection, std::uint32_t marker)> checkVersion;
};

/// Results of connecting (the status-text numbers): the connection or the version check failed, or the join
/// failed on the way. A refused join gives the server's status.
inline constexpr int kVideoConnectFailed = 13;
inline constexpr int kVideoJoinFailed = 33;
inline constexpr int kVideoConnectTimeoutMs = 5000;
inline constexpr int kVideoAnswerTimeoutMs = 10000;
/// A read that waits this long for the next frame gives up on it; the connection goes on when it waited at a
/// frame boundary.
inline constexpr int kVideoReadTimeoutMs = 120000;

/// What the connection reports; every call runs on the main thread.
struct TVideoThreadDelegate {
    /// Once: 0 when joined (and, for a broadcaster, announced), else the failure code. announceStatus is the
    /// server's answer to the broadcaster's 109 (0 for a viewer).
    std::function<void(int code, std::uint16_t announceStatus)> connected;
    /// The answer to 110: the description when the status is 0, else null.
    std::function<void(std::uint16_t status, const wire::VideoInfoRecord* info)> description;
    /// The answer to 112: the frame when the status is 0 and it is well formed, else null. The bytes are valid
    /// during the call.
    std::function<void(std::uint16_t status, const wire::VideoFrameView* frame)> frame;
    /// The reader loop has ended (the connection closed or broke).
    std::function<void()> ended;
};

class TVideoThread {
public:
    /// queue: the broadcaster's frame queue (the broadcaster sends what it holds); null for a viewer.
    TVideoThread(TVideoChannelConfig config, wire::VideoRole role, std::int32_t viewedUser, TeVideoBuffer* queue,
                 TVideoThreadDelegate delegate);
    ~TVideoThread();
    TVideoThread(const TVideoThread&) = delete;
    TVideoThread& operator=(const TVideoThread&) = delete;

    /// The broadcaster's description, sent with 109 right after the join. Before start().
    void setInfo(const wire::VideoInfoRecord& info) { m_info = info; }
    /// Starts the video thread: connect, join, announce, then the reader loop.
    void start();
    /// Ends everything and waits for the threads; no delegate call runs afterwards.
    void stop();
    bool connected() const { return m_socket.connected(); }

    /// Viewer, main thread: code 110 for the viewed user; the answer comes through the delegate.
    void RequestVideoInfo();
    /// Viewer, main thread: code 112, whether or not the previous answer has come; nothing when disconnected.
    void RequestVideoFrame();

private:
    void run();
    int connectVideoChannel(std::uint16_t& announceStatus);
    std::uint16_t exchange(const wire::Bytes& request);
    void readerLoop();
    void handle(const wire::MessageHeader& header, std::span<const std::uint8_t> payload);
    void writeRequest(const wire::Bytes& bytes);

    const TVideoChannelConfig m_config;
    const wire::VideoRole m_role;
    const std::int32_t m_viewedUser;
    TeVideoBuffer* const m_queue;
    const TVideoThreadDelegate m_delegate;
    wire::VideoInfoRecord m_info;

    net::TcpClient m_socket;
    std::mutex m_writeLock; // held for every write on m_socket, whichever thread writes
    std::unique_ptr<TVideoWriter> m_writer;
    wire::Bytes m_incoming; // the last frame read; reused
    protocol::MainThreadGate m_gate;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

} // namespace video
