// Every reader of video bytes from the network or a file: the answers of the video connection and the join and
// frame records the server reads, YUV4MPEG2 files, the test pattern's code in a received picture, and the
// decoders a viewer feeds with a broadcaster's frames. Each must read, refuse or fail; nothing may crash.

#include "platform/camera/TestPattern.h"
#include "platform/camera/Y4mReader.h"
#include "video/VideoCoDec.h"
#include "video/VideoMessages.h"

#include <cstdint>
#include <memory>
#include <sstream>

namespace {

void readMessages(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < wire::MessageHeader::kSize)
        return;
    const auto header = wire::MessageHeader::parse(bytes.first(wire::MessageHeader::kSize));
    const auto payload = bytes.subspan(wire::MessageHeader::kSize);
    video::parseVideoInfoAnswer(header, payload);
    if (const auto frame = video::parseVideoFrameAnswer(header, payload))
        (void)frame->data.size();
    wire::readVideoFrame(payload);
    wire::readVideoJoin(payload);
}

void readY4m(std::span<const std::uint8_t> bytes) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    platform::Y4mReader reader(in);
    const auto info = reader.readHeader();
    if (!info || info->frameBytes() > 1 << 20)
        return;
    std::vector<std::uint8_t> rgb(std::size_t(info->width) * 3 * std::size_t(info->height));
    for (int i = 0; i < 3 && reader.readFrame(rgb.data(), info->width * 3); ++i) {
    }
}

void readPatternCode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3)
        return;
    const int width = 48 + bytes[0];
    const int height = 24 + bytes[1];
    const int bytesPerPixel = bytes[2] % 2 == 0 ? 3 : 4;
    const std::size_t stride = std::size_t(width) * bytesPerPixel;
    std::vector<std::uint8_t> picture(stride * std::size_t(height));
    std::copy_n(bytes.begin() + 3, std::min(bytes.size() - 3, picture.size()), picture.begin());
    platform::readTestPatternIndex(picture.data(), width, height, int(stride), bytesPerPixel);
}

// One decoder per codec a viewer can meet, 160 x 120 as the default stream.
std::vector<std::unique_ptr<video::TVideoCoDec>> makeDecoders() {
    std::vector<std::unique_ptr<video::TVideoCoDec>> decoders;
    for (const auto* code : {"H264", "VP80", "MJPG", "WMV3"}) {
        auto d = std::make_unique<video::TVideoCoDec>();
        auto stream = wire::BitmapInfoHeader::rgb24(160, 120);
        stream.setCompression(wire::fourcc({code[0], code[1], code[2], code[3], 0}));
        auto picture = wire::BitmapInfoHeader::rgb24(160, 120);
        if (d->InitDecompressor(stream, picture, 2, 1000) && d->BeginDecompress())
            decoders.push_back(std::move(d));
    }
    return decoders;
}

void decode(std::uint8_t choice, std::span<const std::uint8_t> bytes) {
    static auto decoders = makeDecoders();
    static QImage picture;
    if (decoders.empty())
        return;
    decoders[choice % decoders.size()]->DecompressToBitmap(bytes, choice & 0x80, picture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        readMessages(bytes);
        break;
    case 1:
        readY4m(bytes);
        break;
    case 2:
        readPatternCode(bytes);
        break;
    default:
        decode(data[0] >> 2, bytes);
        break;
    }
    return 0;
}
