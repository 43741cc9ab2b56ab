/*
 * Keeps the registry of backends this build has, sorted by priority, and one shared program-wide
 * backend. That backend is created lazily from the first entry unless setAudioBackend installed
 * one first. A mutex guards the shared pointer, so either call may come from any thread.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/audio/FileAudio.h"

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

std::mutex g_backendMutex;
std::shared_ptr<AudioBackend> g_backend;

} // namespace

bool PcmFormat::valid() const {
    // Example: 44100 Hz, 2 channels, 16 bits is valid; 24 bits or 6 channels is not.
    return (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2) && sampleRate >= 1000 &&
           sampleRate <= 192000;
}

const std::vector<AudioBackendEntry>& audioBackendEntries() {
    // The function-local static is built once, on the first call, even when several threads call
    // at once.
    static const std::vector<AudioBackendEntry> entries = [] {
        std::vector<AudioBackendEntry> list{
            {"pulse", 100, [] { return makePulseAudioBackend(); }},
            // Silence in, nothing kept out: what a machine without a sound server can still do.
            {"file", 0, []() -> std::unique_ptr<AudioBackend> { return makeFileAudioBackend(); }},
        };
        // stable_sort keeps entries of equal priority in listed order; here pulse (100) comes
        // before file (0).
        std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.priority > b.priority; });
        return list;
    }();
    return entries;
}

std::shared_ptr<AudioBackend> audioBackend() {
    std::lock_guard lock(g_backendMutex);
    if (!g_backend)
        g_backend = audioBackendEntries().front().create();
    return g_backend;
}

void setAudioBackend(std::shared_ptr<AudioBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

} // namespace platform
