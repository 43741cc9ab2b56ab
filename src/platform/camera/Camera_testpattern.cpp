// The synthetic camera: the test pattern at exactly the size and rate asked for.

#include "platform/camera/PacedCamera.h"
#include "platform/camera/TestPattern.h"

namespace platform {
namespace {

// Sizes a real camera could not deliver either.
constexpr int kMaxSide = 4096;
constexpr int kMaxFramesPerSecond = 60;

// Offers the single test-pattern name and opens it as a PacedCameraStream whose producer draws
// whatever index it is given. The producer always returns true, so this stream never stops by
// itself.
class TestPatternCameraBackend final : public CameraBackend {
public:
    std::vector<std::string> devices() override { return {kTestPatternCamera}; }

    CameraResult open(const std::string& device, const CameraFormat& wanted, CameraFrameSink sink,
                      CameraStoppedSink stopped, std::unique_ptr<CameraStream>& stream) override {
        if (device != kTestPatternCamera)
            return CameraResult::NoDevice;
        // Checked before anything is built: up to 4096 by 4096 at 60 frames per second is
        // accepted, and zero or negative values are refused.
        if (wanted.width <= 0 || wanted.height <= 0 || wanted.width > kMaxSide || wanted.height > kMaxSide ||
            wanted.framesPerSecond <= 0 || wanted.framesPerSecond > kMaxFramesPerSecond)
            return CameraResult::BadFormat;
        const CameraFormat format = wanted;
        // The format is captured by value, so the producer does not depend on the caller's
        // `wanted` after open returns.
        auto produce = [format](std::uint64_t index, std::uint8_t* rgb, int stride) {
            drawTestPattern(static_cast<std::uint32_t>(index), format.width, format.height, rgb, stride);
            return true;
        };
        stream = std::make_unique<PacedCameraStream>(format, produce, std::move(sink), std::move(stopped));
        return CameraResult::Ok;
    }
};

} // namespace

std::unique_ptr<CameraBackend> makeTestPatternCameraBackend() {
    return std::make_unique<TestPatternCameraBackend>();
}

} // namespace platform
