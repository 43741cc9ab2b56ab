#include "video/VideoWriter.h"

#include "net/TcpClient.h"
#include "video/VideoMessages.h"

namespace video {
namespace {

// How long one wait for a frame lasts before the loop looks at the connection again.
constexpr std::chrono::milliseconds kWaitMs{250};

} // namespace

TVideoWriter::TVideoWriter(TeVideoBuffer& queue, net::TcpClient& socket, std::mutex& writeLock, std::int32_t userId,
                           std::int16_t room)
    : m_queue(queue), m_socket(socket), m_writeLock(writeLock), m_userId(userId), m_room(room) {}

TVideoWriter::~TVideoWriter() {
    stop();
}

void TVideoWriter::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
}

void TVideoWriter::stop() {
    m_terminated = true;
    m_queue.wake();
    if (m_thread.joinable())
        m_thread.join();
}

// Waiting on the queue instead of polling it: a frame goes out the moment it is queued, and an idle
// broadcaster costs no wake-ups.
void TVideoWriter::loop() {
    wire::Bytes frame; // reused for every frame
    while (!m_terminated && m_socket.connected()) {
        auto entry = m_queue.take(kWaitMs);
        if (!entry || !m_socket.connected())
            continue;
        try {
            buildVideoFrame(m_userId, m_room, entry->keyFrame, entry->sequence, entry->data, frame);
            std::lock_guard lock(m_writeLock);
            m_socket.writeAll(frame.data(), frame.size());
        } catch (const std::exception&) {
            // The frame is lost; a broken connection ends the loop.
        }
    }
}

} // namespace video
