#pragma once
// TReaderThread: the only reader of the main connection after login. Cuts the stream into frames and hands
// each to the dispatcher on the main thread, waiting until it has been handled.
//
// Threads: the loop runs on its own thread; stop() is called on the main thread (it disconnects the socket,
// which ends a blocked read, and closes the hand-over so a pending dispatch cannot deadlock against it).

#include "protocol/MainThreadGate.h"
#include "wire/MessageHeader.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace net {
class TcpClient;
}

namespace protocol {

class TReaderThread {
public:
    using DispatchFn = std::function<void(const wire::MessageHeader&, std::shared_ptr<const wire::Bytes>)>;

    /// A frame whose next bytes stay away this long once it has begun is a broken connection: a server that
    /// stalls mid-message would otherwise hold the session in a state that looks alive.
    static constexpr int kDefaultFrameSilenceMs = 60000;

    /// dispatch runs on the main thread; onEnded runs once, on the reader thread, when the loop ends.
    TReaderThread(net::TcpClient& connection, DispatchFn dispatch, std::function<void()> onEnded,
                  int frameSilenceMs = kDefaultFrameSilenceMs);
    ~TReaderThread();

    void start();
    /// Disconnects the connection, ends the loop and waits for it.
    void stop();

private:
    void loop();
    bool readFrame(wire::MessageHeader& header, std::shared_ptr<wire::Bytes>& frame);

    net::TcpClient& m_connection;
    DispatchFn m_dispatch;
    std::function<void()> m_onEnded;
    int m_frameSilenceMs;
    MainThreadGate m_gate;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

} // namespace protocol
