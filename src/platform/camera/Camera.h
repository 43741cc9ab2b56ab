#pragma once
// The webcam layer: capture devices by name, each delivering packed RGB 24 pictures at a chosen size and rate
// to a sink. Plain C++, no Qt. Backends: V4L2 (real cameras), a moving test pattern ("Test Pattern", always
// present, so video works and is testable without hardware), and a YUV4MPEG2 file (the bot's --video).
//
// Threads: every function may be called from any thread. Sinks run on a thread of the backend, one frame at a
// time; they must be short (copy the picture and return) and must not close their own stream.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// One captured picture: R, G, B bytes per pixel, top row first, rows `stride` bytes apart. Valid during the
/// sink call only.
struct CameraFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* rgb = nullptr;
};

using CameraFrameSink = std::function<void(const CameraFrame&)>;
/// Called once, on a backend thread, when the camera stops by itself (unplugged, end of its file).
using CameraStoppedSink = std::function<void()>;

struct CameraFormat {
    int width = 320;
    int height = 240;
    int framesPerSecond = 30;
    bool operator==(const CameraFormat&) const = default;
};

enum class CameraResult {
    Ok = 0,
    NoDevice,  ///< no camera of that name (any more)
    Busy,      ///< another program holds it, or access is refused
    BadFormat, ///< it cannot deliver RGB pictures
    Error,
};

/// A running capture; destroying it stops the camera, and no sink runs after the destructor returns.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    /// What the camera really delivers (it may choose a size near the one asked for).
    virtual CameraFormat format() const = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    /// Camera names, read anew on every call.
    virtual std::vector<std::string> devices() = 0;
    /// Starts the named camera; frames go to sink until the stream is destroyed.
    virtual CameraResult open(const std::string& device, const CameraFormat& wanted, CameraFrameSink sink,
                              CameraStoppedSink stopped, std::unique_ptr<CameraStream>& stream) = 0;
};

/// The name of the synthetic camera.
inline constexpr char kTestPatternCamera[] = "Test Pattern";

std::unique_ptr<CameraBackend> makeV4l2CameraBackend();
std::unique_ptr<CameraBackend> makeTestPatternCameraBackend();
/// A YUV4MPEG2 file as a camera named after the file; loop: start again at its end, else it stops there.
std::unique_ptr<CameraBackend> makeY4mCameraBackend(const std::string& path, bool loop);

/// One entry per backend this build has, highest priority first.
struct CameraBackendEntry {
    std::string name;
    int priority = 0;
    std::function<std::unique_ptr<CameraBackend>()> create;
};
const std::vector<CameraBackendEntry>& cameraBackendEntries();

/// Every entry's cameras in priority order (real cameras first, "Test Pattern" last), each opened by the
/// backend that lists it.
std::unique_ptr<CameraBackend> makeSystemCameraBackend();

/// The program's camera layer: the system's unless one was set. Shared, so an open stream keeps it alive.
std::shared_ptr<CameraBackend> cameraBackend();
/// Replaces the program's camera layer (the bot, tests). Streams of the old one keep running until closed.
void setCameraBackend(std::shared_ptr<CameraBackend> backend);

/// The camera a broadcast uses: the preferred name when such a camera is present, else the first one; empty
/// when there is none.
std::string chooseCamera(CameraBackend& backend, const std::string& preferred);

} // namespace platform
