// Real cameras through V4L2. libv4l2 converts whatever the device delivers (YUYV, MJPEG, ...) into RGB 24, so
// every camera that streams at all can be used. Cameras are named by their card name, a second camera of the
// same name gets " #2".

#include "platform/camera/Camera.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace platform {
namespace {

// The driver may grant a different count; mapBuffers maps however many it returns.
constexpr int kBufferCount = 4;
// A camera that delivers nothing for this long while streaming has stopped.
constexpr int kStallTimeoutMs = 5000;

// A card name made unique by listDevices, paired with the /dev node that opens it.
struct DeviceEntry {
    std::string name;
    std::string path;
};

// Retries a call interrupted by a signal, so EINTR never reaches callers as a failure; other
// errors still return -1 with errno set.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Reads errno from the last failed call, so it must run before anything else can change errno.
CameraResult resultOfErrno() {
    switch (errno) {
    case EBUSY:
    case EACCES:
    case EPERM:
        return CameraResult::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return CameraResult::NoDevice;
    default:
        return CameraResult::Error;
    }
}

// Capture devices that can stream, in /dev/videoN order.
std::vector<DeviceEntry> listDevices() {
    // Keyed by the number after "video", so iteration is numeric: video2 comes before video10. If
    // /dev cannot be read, the error code leaves the list empty.
    std::map<int, std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("video", 0) != 0)
            continue;
        int number = -1;
        try {
            number = std::stoi(file.substr(5));
        } catch (const std::exception&) {
            continue;
        }
        paths[number] = entry.path().string();
    }
    std::vector<DeviceEntry> devices;
    std::map<std::string, int> seen;
    for (const auto& [number, path] : paths) {
        // Plain system calls are used only to query capabilities. Nonblocking, so a busy device
        // does not hang the listing, and the node is closed before the next one is tried.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        if (!ok)
            continue;
        // When the driver reports per-node capabilities, those are used instead of the set that
        // covers the whole physical device.
        const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
            continue;
        // card is a fixed array that need not be null-terminated, so strnlen bounds its length.
        std::string name(reinterpret_cast<const char*>(cap.card),
                         strnlen(reinterpret_cast<const char*>(cap.card), sizeof(cap.card)));
        // Counts per name in /dev order: two cameras both called "Cam" become "Cam" and "Cam #2".
        const int count = ++seen[name];
        if (count > 1)
            name += " #" + std::to_string(count);
        devices.push_back({name, path});
    }
    return devices;
}

class V4l2CameraStream final : public CameraStream {
public:
    // The order matters. The thread is woken through the eventfd and joined first, so no sink runs
    // while streaming is turned off, buffers are unmapped and descriptors closed. Each step checks
    // its own state, so a start that failed partway is also undone.
    ~V4l2CameraStream() override {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
            m_thread.join();
        }
        if (m_streaming) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(m_fd, VIDIOC_STREAMOFF, &type);
        }
        for (const auto& b : m_buffers)
            v4l2_munmap(b.start, b.length);
        if (m_fd >= 0)
            v4l2_close(m_fd);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }

    CameraFormat format() const override { return m_format; }

    CameraResult start(const std::string& path, const CameraFormat& wanted, CameraFrameSink sink,
                       CameraStoppedSink stopped) {
        m_sink = std::move(sink);
        m_stopped = std::move(stopped);
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
        m_fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // If one of the two fails, the other may still be open; the destructor closes whichever is
        // valid.
        if (m_fd < 0 || m_wakeFd < 0)
            return resultOfErrno();
        if (const CameraResult r = setFormat(wanted); r != CameraResult::Ok)
            return r;
        if (const CameraResult r = mapBuffers(); r != CameraResult::Ok)
            return r;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(m_fd, VIDIOC_STREAMON, &type) != 0)
            return resultOfErrno();
        m_streaming = true;
        // The thread starts only after every step that can fail, so a failed start leaves no
        // thread to stop.
        m_thread = std::thread([this] { run(); });
        return CameraResult::Ok;
    }

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    CameraResult setFormat(const CameraFormat& wanted) {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Asks for RGB 24, which libv4l2 converts into. The driver may change the size to one it
        // supports.
        fmt.fmt.pix.width = std::uint32_t(wanted.width);
        fmt.fmt.pix.height = std::uint32_t(wanted.height);
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(m_fd, VIDIOC_S_FMT, &fmt) != 0)
            return errno == EINVAL ? CameraResult::BadFormat : resultOfErrno();
        // Rejects a reply that is not RGB 24, or whose rows are shorter than width * 3 bytes,
        // because sinks read that many bytes per row.
        if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 || fmt.fmt.pix.width == 0 || fmt.fmt.pix.height == 0 ||
            fmt.fmt.pix.bytesperline < fmt.fmt.pix.width * 3)
            return CameraResult::BadFormat;
        m_format.width = int(fmt.fmt.pix.width);
        m_format.height = int(fmt.fmt.pix.height);
        m_stride = int(fmt.fmt.pix.bytesperline);
        // Uses the driver's stride: 640 wide with a 1920-byte stride and 480 rows gives 921600
        // bytes. deliverOne skips buffers smaller than this.
        m_frameBytes = std::size_t(m_stride) * m_format.height;
        // The rate is a wish; cameras that cannot set it keep their own.
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // timeperframe is seconds per frame, so {1, 30} asks for 30 frames per second; a wish of
        // zero or less asks for 30.
        parm.parm.capture.timeperframe = {1, std::uint32_t(wanted.framesPerSecond > 0 ? wanted.framesPerSecond : 30)};
        m_format.framesPerSecond = wanted.framesPerSecond;
        // Reports the rate the driver settled on, e.g. {1, 15} gives 15. If the call fails, the
        // wanted value is reported unchanged.
        if (xioctl(m_fd, VIDIOC_S_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator > 0)
            m_format.framesPerSecond =
                int(parm.parm.capture.timeperframe.denominator / parm.parm.capture.timeperframe.numerator);
        return CameraResult::Ok;
    }

    CameraResult mapBuffers() {
        v4l2_requestbuffers req{};
        req.count = kBufferCount;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        // REQBUFS can succeed yet grant no buffers; that case is reported as Error.
        if (xioctl(m_fd, VIDIOC_REQBUFS, &req) != 0 || req.count == 0)
            return req.count == 0 ? CameraResult::Error : resultOfErrno();
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (xioctl(m_fd, VIDIOC_QUERYBUF, &buf) != 0)
                return resultOfErrno();
            void* start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buf.m.offset);
            if (start == MAP_FAILED)
                return CameraResult::Error;
            // Recorded before QBUF, so if a later step fails the destructor still unmaps this
            // buffer.
            m_buffers.push_back({start, buf.length});
            if (xioctl(m_fd, VIDIOC_QBUF, &buf) != 0)
                return resultOfErrno();
        }
        return CameraResult::Ok;
    }

    void run() {
        // fds[1] is the eventfd the destructor writes to; poll wakes on either descriptor.
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, kStallTimeoutMs);
            if (n < 0 && errno == EINTR)
                continue;
            // A stop request is checked before the device, so stopping through the destructor
            // never calls the stopped sink.
            if (fds[1].revents & POLLIN)
                return;
            // n == 0 means kStallTimeoutMs passed without a frame. That, or an error or hangup on
            // the device, ends capture with one stopped call.
            if (n <= 0 || (fds[0].revents & (POLLERR | POLLHUP))) {
                if (m_stopped)
                    m_stopped();
                return;
            }
            if (!deliverOne()) {
                if (m_stopped)
                    m_stopped();
                return;
            }
        }
    }

    // False when the device is gone.
    bool deliverOne() {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        // EAGAIN (nothing ready on the nonblocking descriptor) and EIO keep the loop running; any
        // other error ends it.
        if (xioctl(m_fd, VIDIOC_DQBUF, &buf) != 0)
            return errno == EAGAIN || errno == EIO;
        // Buffers that are out of range, short or flagged as errors are requeued without reaching
        // the sink.
        if (buf.index < m_buffers.size() && buf.bytesused >= m_frameBytes && !(buf.flags & V4L2_BUF_FLAG_ERROR))
            m_sink(CameraFrame{m_format.width, m_format.height, m_stride,
                               static_cast<const std::uint8_t*>(m_buffers[buf.index].start)});
        // The buffer returns to the driver right after the sink, which is why sinks must copy the
        // picture before returning.
        return xioctl(m_fd, VIDIOC_QBUF, &buf) == 0;
    }

    int m_fd = -1;
    int m_wakeFd = -1;
    CameraFormat m_format;
    int m_stride = 0;
    std::size_t m_frameBytes = 0;
    std::vector<Buffer> m_buffers;
    bool m_streaming = false;
    CameraFrameSink m_sink;
    CameraStoppedSink m_stopped;
    std::thread m_thread;
};

class V4l2CameraBackend final : public CameraBackend {
public:
    std::vector<std::string> devices() override {
        std::vector<std::string> names;
        for (auto& d : listDevices())
            names.push_back(std::move(d.name));
        return names;
    }

    CameraResult open(const std::string& device, const CameraFormat& wanted, CameraFrameSink sink,
                      CameraStoppedSink stopped, std::unique_ptr<CameraStream>& stream) override {
        // Names, including " #2" suffixes, are recomputed here, so they match devices() only while
        // the same cameras stay plugged in.
        for (const auto& d : listDevices()) {
            if (d.name != device)
                continue;
            auto s = std::make_unique<V4l2CameraStream>();
            // On failure, s is destroyed at return and its destructor releases whatever start had
            // set up; stream is left untouched.
            const CameraResult r = s->start(d.path, wanted, std::move(sink), std::move(stopped));
            if (r == CameraResult::Ok)
                stream = std::move(s);
            return r;
        }
        return CameraResult::NoDevice;
    }
};

} // namespace

std::unique_ptr<CameraBackend> makeV4l2CameraBackend() {
    return std::make_unique<V4l2CameraBackend>();
}

} // namespace platform
