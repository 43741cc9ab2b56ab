/*
 * Merges the backends from the priority-sorted entry table into one backend, and keeps a
 * process-wide backend behind a mutex that is built on first use unless one was set. The merged
 * backend lists each name once, in entry order. Open goes to the first backend whose list holds
 * the name, so a name two backends share is opened by the higher-priority one.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

// Guards only the g_backend pointer; the shared_ptr handed out is used outside the lock.
std::mutex g_backendMutex;
std::shared_ptr<CameraBackend> g_backend;

// The entries' cameras together; each camera is opened by the first backend that lists it.
class SystemCameraBackend final : public CameraBackend {
public:
    // Each entry's backend is created once here and kept for the merged backend's lifetime, in the
    // table's priority order.
    SystemCameraBackend() {
        for (const auto& entry : cameraBackendEntries())
            m_backends.push_back(entry.create());
    }

    std::vector<std::string> devices() override {
        std::vector<std::string> all;
        for (const auto& b : m_backends)
            for (auto& name : b->devices())
                if (std::find(all.begin(), all.end(), name) == all.end())
                    all.push_back(std::move(name));
        return all;
    }

    CameraResult open(const std::string& device, const CameraFormat& wanted, CameraFrameSink sink,
                      CameraStoppedSink stopped, std::unique_ptr<CameraStream>& stream) override {
        for (const auto& b : m_backends) {
            // Lists are read anew on each open, so a camera unplugged since devices() was called
            // falls through to NoDevice.
            const auto names = b->devices();
            if (std::find(names.begin(), names.end(), device) != names.end())
                return b->open(device, wanted, std::move(sink), std::move(stopped), stream);
        }
        return CameraResult::NoDevice;
    }

private:
    std::vector<std::unique_ptr<CameraBackend>> m_backends;
};

} // namespace

const std::vector<CameraBackendEntry>& cameraBackendEntries() {
    static const std::vector<CameraBackendEntry> entries = [] {
        std::vector<CameraBackendEntry> list{
            {"v4l2", 100, [] { return makeV4l2CameraBackend(); }},
            {"test-pattern", 0, [] { return makeTestPatternCameraBackend(); }},
        };
        // stable_sort keeps table order among equal priorities; with 100 and 0, V4L2 comes first
        // and the test pattern last.
        std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
        return list;
    }();
    return entries;
}

std::unique_ptr<CameraBackend> makeSystemCameraBackend() {
    return std::make_unique<SystemCameraBackend>();
}

std::shared_ptr<CameraBackend> cameraBackend() {
    std::lock_guard lock(g_backendMutex);
    // Built under the lock, so two first callers share one system backend.
    if (!g_backend)
        g_backend = makeSystemCameraBackend();
    return g_backend;
}

void setCameraBackend(std::shared_ptr<CameraBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

std::string chooseCamera(CameraBackend& backend, const std::string& preferred) {
    const auto names = backend.devices();
    if (names.empty())
        return {};
    if (std::find(names.begin(), names.end(), preferred) != names.end())
        return preferred;
    return names.front();
}

} // namespace platform
