#include "protocol/ReaderThread.h"

#include "net/TcpClient.h"

namespace protocol {

TReaderThread::TReaderThread(net::TcpClient& connection, DispatchFn dispatch, std::function<void()> onEnded,
                             int frameSilenceMs)
    : m_connection(connection), m_dispatch(std::move(dispatch)), m_onEnded(std::move(onEnded)),
      m_frameSilenceMs(frameSilenceMs) {}

TReaderThread::~TReaderThread() {
    stop();
}

void TReaderThread::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
}

void TReaderThread::stop() {
    m_terminated = true;
    m_gate.close();
    m_connection.disconnect();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool TReaderThread::readFrame(wire::MessageHeader& header, std::shared_ptr<wire::Bytes>& frame) {
    wire::Bytes headerBytes(wire::MessageHeader::kSize);
    // An idle room may be silent for any time; once a frame has begun, the rest must keep coming.
    m_connection.readExact(headerBytes.data(), 1, 0);
    m_connection.readExact(headerBytes.data() + 1, headerBytes.size() - 1, m_frameSilenceMs);
    header = wire::MessageHeader::parse(headerBytes);
    // Beyond the bound the stream can no longer be trusted to be cut into frames.
    if (header.length > wire::kMaxFrameLength)
        return false;
    const std::size_t payload = header.length > 0 ? static_cast<std::size_t>(header.length) : 0;
    frame = std::make_shared<wire::Bytes>(std::move(headerBytes));
    frame->resize(wire::MessageHeader::kSize + payload);
    if (payload > 0)
        m_connection.readExact(frame->data() + wire::MessageHeader::kSize, payload, m_frameSilenceMs);
    return true;
}

void TReaderThread::loop() {
    while (!m_terminated && m_connection.connected()) {
        wire::MessageHeader header;
        std::shared_ptr<wire::Bytes> frame;
        try {
            if (!readFrame(header, frame)) {
                m_connection.disconnect();
                break;
            }
        } catch (...) {
            // A failed read: the connection closed or broke.
            m_connection.disconnect();
            break;
        }
        // The frame is owned by the call itself, so a stop() during a long handler cannot pull it away.
        m_gate.run([this, header, frame] { m_dispatch(header, frame); });
    }
    if (m_onEnded)
        m_onEnded();
}

} // namespace protocol
