#pragma once
// TCameraFeed: one open camera whose pictures reach the main thread one at a time. The camera's thread leaves
// each picture in a one-picture mailbox (a newer picture replaces one not yet taken), and the main thread is
// asked to take it only while it has none in hand, so a slow main thread sees fewer, never older, pictures.
//
// Threads: create, open, close and destroy on the main thread; the signals are emitted there.

#include "platform/camera/Camera.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace video {

class TCameraFeed : public QObject {
    Q_OBJECT
public:
    explicit TCameraFeed(std::shared_ptr<platform::CameraBackend> backend, QObject* parent = nullptr);
    ~TCameraFeed() override;

    /// Opens the named camera (closing one that is open); its pictures start arriving at once.
    platform::CameraResult open(const std::string& device, const platform::CameraFormat& format);
    void close();
    bool isOpen() const { return m_stream != nullptr; }
    const std::string& device() const { return m_device; }
    platform::CameraBackend& backend() const { return *m_backend; }

signals:
    /// A picture in RGB 24 (QImage::Format_RGB888), the camera's own size.
    void frameArrived(const QImage& picture);
    /// The camera stopped by itself (unplugged, end of its file).
    void stopped();

private:
    struct Mailbox;

    void deliver();

    std::shared_ptr<platform::CameraBackend> m_backend;
    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<platform::CameraStream> m_stream;
    std::string m_device;
};

} // namespace video
