#pragma once
// TVideoWriter: the broadcaster's sending thread. It takes each compressed frame from the frame queue as soon
// as it is there and sends it as code 111, holding the connection's write lock for the whole frame.

#include "video/VideoBuffer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace net {
class TcpClient;
}

namespace video {

class TVideoWriter {
public:
    /// writeLock serialises every write on the socket (the owner's lock). Created stopped.
    TVideoWriter(TeVideoBuffer& queue, net::TcpClient& socket, std::mutex& writeLock, std::int32_t userId,
                 std::int16_t room);
    ~TVideoWriter();

    void start();
    /// Ends the loop and waits for it. Any thread but the writer's.
    void stop();

private:
    void loop();

    TeVideoBuffer& m_queue;
    net::TcpClient& m_socket;
    std::mutex& m_writeLock;
    const std::int32_t m_userId;
    const std::int16_t m_room;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

} // namespace video
