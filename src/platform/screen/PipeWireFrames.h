#pragma once
// PipeWireFrames: the frames of a screen-cast stream, received on PipeWire's own thread and kept as the newest
// picture, from which the screen grabber copies what it needs. Only the newest frame matters to screen sharing,
// so nothing queues: each frame replaces the one before.
//
// Threads: start(), copy() and the destructor on the owner's thread; the stream's callbacks on PipeWire's loop
// thread; the newest frame is guarded by a lock.

#include "platform/screen/ScreenGrabber.h"

#include <QSize>

#include <memory>
#include <mutex>

namespace platform {

/// Pixel layouts a stream may deliver, named by their bytes in memory order (x: unused); the grabber's own
/// picture is blue, green, red, unused.
enum class StreamPixels { Bgrx, Rgbx, Bgra, Rgba, Xbgr, Xrgb };

/// Copies one frame of a stream (rows `stride` bytes apart) into a blue-green-red-unused picture.
void convertStreamFrame(const std::uint8_t* data, std::size_t stride, int width, int height, StreamPixels layout,
                        BgrxImage& into);

class PipeWireFrames {
public:
    PipeWireFrames();
    ~PipeWireFrames(); ///< disconnects and stops the loop thread

    /// Connects to the stream of a portal's node over its PipeWire connection (takes the descriptor). False when
    /// the connection could not be made.
    bool start(int fd, std::uint32_t nodeId);
    /// The newest frame's size; empty before the first.
    QSize size() const;
    /// Copies a rectangle of the newest frame (parts outside it black); false before the first frame.
    bool copy(const QRect& rect, BgrxImage& into) const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};

} // namespace platform
