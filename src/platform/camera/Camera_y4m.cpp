// A YUV4MPEG2 file as a camera: its frames at its own size and rate, once or again and again.

#include "platform/camera/PacedCamera.h"
#include "platform/camera/Y4mReader.h"

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

class Y4mCameraBackend final : public CameraBackend {
public:
    Y4mCameraBackend(std::string path, bool loop)
        : m_path(std::move(path)), m_name(std::filesystem::path(m_path).filename().string()), m_loop(loop) {}

    std::vector<std::string> devices() override { return {m_name}; }

    CameraResult open(const std::string& device, const CameraFormat&, CameraFrameSink sink, CameraStoppedSink stopped,
                      std::unique_ptr<CameraStream>& stream) override {
        if (device != m_name)
            return CameraResult::NoDevice;
        auto file = std::make_shared<std::ifstream>(m_path, std::ios::binary);
        if (!*file)
            return CameraResult::NoDevice;
        auto reader = std::make_shared<Y4mReader>(*file);
        const auto info = reader->readHeader();
        if (!info)
            return CameraResult::BadFormat;
        const bool loop = m_loop;
        // The file and its reader belong to the producer, which the stream's thread alone calls.
        auto produce = [file, reader, loop](std::uint64_t, std::uint8_t* rgb, int stride) {
            if (reader->readFrame(rgb, stride))
                return true;
            return loop && reader->rewind() && reader->readFrame(rgb, stride);
        };
        stream = std::make_unique<PacedCameraStream>(CameraFormat{info->width, info->height, info->framesPerSecond()},
                                                     produce, std::move(sink), std::move(stopped));
        return CameraResult::Ok;
    }

private:
    const std::string m_path;
    const std::string m_name;
    const bool m_loop;
};

} // namespace

std::unique_ptr<CameraBackend> makeY4mCameraBackend(const std::string& path, bool loop) {
    return std::make_unique<Y4mCameraBackend>(path, loop);
}

} // namespace platform
