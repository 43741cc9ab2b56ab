/*
 * Decodes the first frame of an in-memory GIF with giflib. An Input cursor feeds bytes through
 * readBytes, and records are walked until the first image descriptor; extensions before it may set
 * the transparent index. The frame is painted row by row onto a white canvas of the screen size. A
 * giflib error, a size that pictureSizeAllowed refuses, a missing colour map or a stream that ends
 * before an image yields a null QImage, and GifPtr closes the handle on every path.
 */
#include "whiteboard/GifDecoder.h"

#include "whiteboard/PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace whiteboard {

namespace {

struct Input {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

// Copies at most n bytes, and fewer at the end of the data; a negative n copies nothing. pos never
// passes data.size(), so the subtraction cannot wrap.
int readBytes(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<Input*>(gif->UserData);
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), in->data.size() - in->pos);
    std::memcpy(out, in->data.data() + in->pos, count);
    in->pos += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Skips an extension record, remembering the transparent index of a graphics control block.
bool readExtension(GifFileType* gif, int& transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock gcb;
        // block[0] is the block's length byte and the data follows it; a later control block
        // overrides an earlier one's index.
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
            transparentIndex = gcb.TransparentColor;
    }
    // Every sub-block must be read so that the next record starts at the right place in the
    // stream.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// Reads the frame's rows (in interlaced order when needed) onto the canvas, clipped to it.
bool readFrame(GifFileType* gif, QImage& canvas, int transparentIndex) {
    const GifImageDesc& d = gif->Image;
    // The frame's own colour map takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !pictureSizeAllowed(d.Width, d.Height))
        return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    std::vector<int> order;
    if (d.Interlace) {
        // Interlaced rows arrive in four passes; for a height of 10 the order is 0, 8, 4, 2, 6, 1,
        // 3, 5, 7, 9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < d.Height; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < d.Height; ++y)
            order.push_back(y);
    }
    for (int row : order) {
        if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK)
            return false;
        const int y = d.Top + row;
        // Rows outside the canvas are still read above, which keeps the stream in step for the
        // next row.
        if (y < 0 || y >= canvas.height())
            continue;
        auto* px = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            const int index = line[static_cast<std::size_t>(x)];
            // Transparent pixels are skipped, so the white fill shows through.
            if (cx < 0 || cx >= canvas.width() || index == transparentIndex)
                continue;
            // An index past the map's colours paints black.
            const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            px[cx] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    return true;
}

} // namespace

QImage decodeGifFirstFrame(std::span<const std::uint8_t> data) {
    Input in{data};
    int error = 0;
    GifPtr gif(DGifOpen(&in, readBytes, &error));
    if (!gif)
        return {};
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            return {};
        if (type == TERMINATE_RECORD_TYPE)
            return {};
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif.get(), transparentIndex))
                return {};
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK)
            return {};
        const GifImageDesc& d = gif->Image;
        // A zero screen size falls back to the frame's own size.
        const int width = gif->SWidth > 0 ? gif->SWidth : d.Width;
        const int height = gif->SHeight > 0 ? gif->SHeight : d.Height;
        if (!pictureSizeAllowed(width, height))
            return {};
        QImage canvas(width, height, QImage::Format_RGB32);
        // A null image here means the allocation failed.
        if (canvas.isNull())
            return {};
        canvas.fill(Qt::white);
        return readFrame(gif.get(), canvas, transparentIndex) ? canvas : QImage();
    }
}

} // namespace whiteboard
