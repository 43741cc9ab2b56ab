#include "video/VideoThread.h"

#include "video/VideoBuffer.h"
#include "video/VideoWriter.h"
#include "wire/LoginRecords.h"

#include <array>

namespace video {

TVideoThread::TVideoThread(TVideoChannelConfig config, wire::VideoRole role, std::int32_t viewedUser,
                           TeVideoBuffer* queue, TVideoThreadDelegate delegate)
    : m_config(std::move(config)), m_role(role), m_viewedUser(viewedUser), m_queue(queue),
      m_delegate(std::move(delegate)) {}

TVideoThread::~TVideoThread() {
    stop();
    net::releaseIOHandler(m_socket);
}

void TVideoThread::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void TVideoThread::stop() {
    m_terminated = true;
    m_gate.close();
    m_socket.disconnect();
    if (m_thread.joinable())
        m_thread.join();
    // The video thread made the writer; once it has ended, the writer is there or not for good.
    if (m_writer)
        m_writer->stop();
}

void TVideoThread::run() {
    std::uint16_t announceStatus = 0;
    const int code = connectVideoChannel(announceStatus);
    // Each hand-over carries copies of what it needs (the delegate's function too): a delegate that stops this
    // thread releases the video thread, which must not pull anything from under it.
    if (auto connected = m_delegate.connected)
        m_gate.run([connected, code, announceStatus] { connected(code, announceStatus); });
    if (code != 0)
        return;
    readerLoop();
    if (auto ended = m_delegate.ended)
        m_gate.run([ended] { ended(); });
}

// Sends a request and reads the one header that answers it; its status is the result.
std::uint16_t TVideoThread::exchange(const wire::Bytes& request) {
    {
        std::lock_guard lock(m_writeLock);
        m_socket.writeAll(request.data(), request.size());
    }
    std::array<std::uint8_t, wire::MessageHeader::kSize> answer;
    m_socket.readExact(answer.data(), answer.size());
    const wire::MessageHeader h = wire::MessageHeader::parse(answer);
    // An answer with a payload is not one of these answers; the stream cannot be cut into frames any more.
    if (h.length != 0)
        throw net::NetError("unexpected answer on the video connection");
    return h.status;
}

int TVideoThread::connectVideoChannel(std::uint16_t& announceStatus) {
    int code = kVideoConnectFailed;
    try {
        net::attachIOHandler(m_socket, m_config.proxy, true);
        m_socket.setHost(m_config.host);
        m_socket.setPort(m_config.port);
        m_socket.connect(kVideoConnectTimeoutMs);
        if (!m_socket.connected() || m_terminated)
            return kVideoConnectFailed;
        code = m_config.checkVersion ? m_config.checkVersion(m_socket, wire::VideoChannel) : 0;
    } catch (const std::exception&) {
        code = kVideoConnectFailed;
    }
    if (code != 0) {
        m_socket.disconnect();
        return code;
    }
    try {
        // A server that never answers must not keep the window waiting for ever.
        m_socket.setReadTimeout(kVideoAnswerTimeoutMs);
        code = exchange(videoJoinBytes(m_config.join, m_role));
        if (code == 0 && m_role == wire::VideoBroadcaster) {
            announceStatus = exchange(videoInfoBytes(m_config.join.userId, m_config.join.room, m_info));
            // Frames from a broadcaster the server refused would only be dropped there.
            if (announceStatus == 0 && m_queue) {
                m_writer = std::make_unique<TVideoWriter>(*m_queue, m_socket, m_writeLock, m_config.join.userId,
                                                          m_config.join.room);
                m_writer->start();
            }
        }
        m_socket.setReadTimeout(kVideoReadTimeoutMs);
    } catch (const std::exception&) {
        code = kVideoJoinFailed;
    }
    if (code != 0)
        m_socket.disconnect();
    return code;
}

void TVideoThread::writeRequest(const wire::Bytes& bytes) {
    if (!m_socket.connected())
        return;
    try {
        std::lock_guard lock(m_writeLock);
        m_socket.writeAll(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        // The reader notices the broken connection and ends.
    }
}

void TVideoThread::RequestVideoInfo() {
    writeRequest(videoInfoRequestBytes(m_config.join.userId, m_config.join.room, m_viewedUser));
}

void TVideoThread::RequestVideoFrame() {
    writeRequest(videoFrameRequestBytes(m_config.join.userId, m_config.join.room));
}

void TVideoThread::readerLoop() {
    while (!m_terminated && m_socket.connected()) {
        try {
            // A broadcaster hears nothing for long stretches: waiting at a frame boundary is no failure.
            if (!m_socket.waitReadable(kVideoReadTimeoutMs))
                continue;
            m_incoming.resize(wire::MessageHeader::kSize);
            m_socket.readExact(m_incoming.data(), wire::MessageHeader::kSize);
            const wire::MessageHeader header = wire::MessageHeader::parse(m_incoming);
            if (header.length < 0 || header.length > kMaxVideoPayload)
                throw wire::WireError("video frame length out of bounds");
            m_incoming.resize(wire::MessageHeader::kSize + std::size_t(header.length));
            if (header.length > 0)
                m_socket.readExact(m_incoming.data() + wire::MessageHeader::kSize, std::size_t(header.length));
            handle(header, std::span(m_incoming).subspan(wire::MessageHeader::kSize));
        } catch (const std::exception&) {
            // A time-out inside a frame, a length out of bounds or a closed connection: the stream can no
            // longer be cut into frames.
            m_socket.disconnect();
        }
    }
}

void TVideoThread::handle(const wire::MessageHeader& header, std::span<const std::uint8_t> payload) {
    if (header.command == wire::VideoInfoRequestCode && m_delegate.description) {
        const auto info = parseVideoInfoAnswer(header, payload);
        // A description too short to read is no description.
        const std::uint16_t status = info || header.status != 0 ? header.status : wire::kVideoBroadcastEnded;
        m_gate.run([fn = m_delegate.description, status, info] { fn(status, info ? &*info : nullptr); });
    } else if (header.command == wire::VideoFrameRequestCode && m_delegate.frame) {
        auto frame = std::make_shared<std::optional<wire::VideoFrameView>>(parseVideoFrameAnswer(header, payload));
        auto bytes = std::make_shared<wire::Bytes>();
        if (*frame) {
            bytes->assign((*frame)->data.begin(), (*frame)->data.end());
            (*frame)->data = *bytes;
        }
        m_gate.run(
            [fn = m_delegate.frame, status = header.status, frame, bytes] { fn(status, *frame ? &**frame : nullptr); });
    }
}

} // namespace video
