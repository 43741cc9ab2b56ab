#include "platform/screen/PipeWireFrames.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/raw-utils.h>

#include <QRect>

#include <cstring>

namespace platform {
namespace {

std::optional<StreamPixels> layoutOf(spa_video_format format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
        return StreamPixels::Bgrx;
    case SPA_VIDEO_FORMAT_RGBx:
        return StreamPixels::Rgbx;
    case SPA_VIDEO_FORMAT_BGRA:
        return StreamPixels::Bgra;
    case SPA_VIDEO_FORMAT_RGBA:
        return StreamPixels::Rgba;
    case SPA_VIDEO_FORMAT_xBGR:
        return StreamPixels::Xbgr;
    case SPA_VIDEO_FORMAT_xRGB:
        return StreamPixels::Xrgb;
    default:
        return std::nullopt;
    }
}

} // namespace

void convertStreamFrame(const std::uint8_t* data, std::size_t stride, int width, int height, StreamPixels layout,
                        BgrxImage& into) {
    into.reset(width, height);
    // Byte positions of blue, green and red in each pixel of the stream.
    int b = 0, g = 1, r = 2;
    switch (layout) {
    case StreamPixels::Bgrx:
    case StreamPixels::Bgra:
        break;
    case StreamPixels::Rgbx:
    case StreamPixels::Rgba:
        b = 2, r = 0;
        break;
    case StreamPixels::Xbgr:
        b = 1, g = 2, r = 3;
        break;
    case StreamPixels::Xrgb:
        b = 3, g = 2, r = 1;
        break;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = data + std::size_t(y) * stride;
        std::uint8_t* d = into.row(y);
        if (layout == StreamPixels::Bgrx || layout == StreamPixels::Bgra) {
            std::memcpy(d, s, std::size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            d[0] = s[b];
            d[1] = s[g];
            d[2] = s[r];
            d[3] = 0;
        }
    }
}

struct PipeWireFrames::Stream {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    pw_stream_events events{};
    spa_video_info_raw format{};

    mutable std::mutex lock; ///< guards frame
    BgrxImage frame;

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
        auto* self = static_cast<Stream*>(data);
        if (param && id == SPA_PARAM_Format)
            spa_format_video_raw_parse(param, &self->format);
    }

    static void onProcess(void* data) {
        auto* self = static_cast<Stream*>(data);
        pw_buffer* newest = nullptr;
        // Only the newest frame is worth converting: return the older ones at once.
        while (pw_buffer* b = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = b;
        }
        if (!newest)
            return;
        const spa_data& d = newest->buffer->datas[0];
        const auto layout = layoutOf(self->format.format);
        const int width = int(self->format.size.width), height = int(self->format.size.height);
        const std::size_t stride = d.chunk->stride > 0 ? std::size_t(d.chunk->stride) : std::size_t(width) * 4;
        if (d.data && layout && width > 0 && height > 0 && d.chunk->offset + stride * height <= d.maxsize) {
            std::lock_guard guard(self->lock);
            convertStreamFrame(static_cast<const std::uint8_t*>(d.data) + d.chunk->offset, stride, width, height,
                               *layout, self->frame);
        }
        pw_stream_queue_buffer(self->stream, newest);
    }
};

PipeWireFrames::PipeWireFrames() : m_stream(std::make_unique<Stream>()) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
}

PipeWireFrames::~PipeWireFrames() {
    Stream& s = *m_stream;
    if (s.loop)
        pw_thread_loop_stop(s.loop);
    if (s.stream)
        pw_stream_destroy(s.stream);
    if (s.core)
        pw_core_disconnect(s.core);
    if (s.context)
        pw_context_destroy(s.context);
    if (s.loop)
        pw_thread_loop_destroy(s.loop);
}

bool PipeWireFrames::start(int fd, std::uint32_t nodeId) {
    Stream& s = *m_stream;
    s.loop = pw_thread_loop_new("aulora-screen", nullptr);
    if (!s.loop) {
        ::close(fd);
        return false;
    }
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
    s.core = s.context ? pw_context_connect_fd(s.context, fd, nullptr, 0) : nullptr;
    if (!s.core)
        return false;
    s.stream = pw_stream_new(s.core, "aulora-screen",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!s.stream)
        return false;
    s.events.version = PW_VERSION_STREAM_EVENTS;
    s.events.param_changed = &Stream::onParamChanged;
    s.events.process = &Stream::onProcess;
    pw_stream_add_listener(s.stream, &s.listener, &s.events, &s);

    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle sizeDefault = SPA_RECTANGLE(1920, 1080), sizeMin = SPA_RECTANGLE(1, 1),
                  sizeMax = SPA_RECTANGLE(8192, 8192);
    spa_fraction rateDefault = SPA_FRACTION(10, 1), rateMin = SPA_FRACTION(0, 1), rateMax = SPA_FRACTION(60, 1);
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(7, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xBGR,
                               SPA_VIDEO_FORMAT_xRGB),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&sizeDefault, &sizeMin, &sizeMax),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rateDefault, &rateMin, &rateMax)));
    const int rc = pw_stream_connect(
        s.stream, PW_DIRECTION_INPUT, nodeId,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    if (rc < 0)
        return false;
    return pw_thread_loop_start(s.loop) == 0;
}

QSize PipeWireFrames::size() const {
    std::lock_guard guard(m_stream->lock);
    return QSize(m_stream->frame.width, m_stream->frame.height);
}

bool PipeWireFrames::copy(const QRect& rect, BgrxImage& into) const {
    std::lock_guard guard(m_stream->lock);
    const BgrxImage& frame = m_stream->frame;
    copyScreenRect(frame.pixels.data(), frame.stride, QSize(frame.width, frame.height), rect, into);
    return frame.width > 0;
}

} // namespace platform
