#include "video/CameraFeed.h"

#include "protocol/MainThreadGate.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace video {

struct TCameraFeed::Mailbox {
    std::mutex lock; // guards the fields below; taken by the camera thread and the main thread
    QImage picture;
    bool asked = false; ///< the main thread has been asked to take the picture and has not yet
};

TCameraFeed::TCameraFeed(std::shared_ptr<platform::CameraBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_mailbox(std::make_shared<Mailbox>()) {}

TCameraFeed::~TCameraFeed() {
    close();
}

platform::CameraResult TCameraFeed::open(const std::string& device, const platform::CameraFormat& format) {
    close();
    auto mailbox = m_mailbox;
    QObject* self = this;
    auto sink = [mailbox, self](const platform::CameraFrame& f) {
        if (f.width <= 0 || f.height <= 0 || !f.rgb)
            return;
        QImage copy(f.width, f.height, QImage::Format_RGB888);
        if (copy.isNull())
            return;
        for (int y = 0; y < f.height; ++y)
            std::memcpy(copy.scanLine(y), f.rgb + std::size_t(y) * f.stride, std::size_t(f.width) * 3);
        std::lock_guard lock(mailbox->lock);
        mailbox->picture = std::move(copy);
        if (!std::exchange(mailbox->asked, true))
            protocol::runOnMain(self, [self] { static_cast<TCameraFeed*>(self)->deliver(); });
    };
    auto stopped = [self] { protocol::runOnMain(self, [self] { emit static_cast<TCameraFeed*>(self)->stopped(); }); };
    const platform::CameraResult r = m_backend->open(device, format, sink, stopped, m_stream);
    if (r == platform::CameraResult::Ok)
        m_device = device;
    return r;
}

void TCameraFeed::close() {
    // No sink runs once the stream is gone; a delivery already asked for finds the mailbox empty.
    m_stream.reset();
    std::lock_guard lock(m_mailbox->lock);
    m_mailbox->picture = QImage();
}

void TCameraFeed::deliver() {
    QImage picture;
    {
        std::lock_guard lock(m_mailbox->lock);
        picture = std::move(m_mailbox->picture);
        m_mailbox->picture = QImage();
        m_mailbox->asked = false;
    }
    if (!picture.isNull() && m_stream)
        emit frameArrived(picture);
}

} // namespace video
