/*
 * Wraps libavcodec and libswscale in one object that picks its codec from a FOURCC through a small
 * table of names. A codec is opened in one mode by InitCompressor or InitDecompressor. Then
 * BeginCompress or BeginDecompress builds a fresh context, and CompressFrame, DecompressFrame or
 * DecompressToBitmap run once per frame. FinishCodec ends the stream and CloseCodec forgets the
 * codec. Compression converts bottom-up BGR 24 pictures to the codec's pixel format, chooses key
 * frames through TKeyFrameClock and paces each frame against a per-frame byte target using a
 * running balance. Failures store a code that CodecErrorText turns into a message.
 */
#include "video/VideoCoDec.h"

#include <QCoreApplication>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>
#include <string_view>

namespace video {
namespace {

// One row of the codec table: the FOURCCs that select it, the libavcodec encoder and decoder
// names, the pixel format given to the encoder, and the capability flags copied into m_flags on
// open.
struct CodecSpec {
    std::array<const char*, 3> fourccs; ///< the first is the one a compressor writes into its stream
    const char* encoder;                ///< null: decode only
    const char* decoder;
    AVPixelFormat encodeFormat;
    std::uint32_t flags;
};

// H264 and VP80 take both data-rate pacing and temporal compression. MJPG takes a quality instead,
// and WMV3 is decode only, so SetFramesInfo gives it no target.
constexpr std::uint32_t kPacedTemporal = kCodecDataRate | kCodecTemporal | kCodecFastTemporal;

// findSpec searches these rows in order; unused alias slots are null and skipped.
const CodecSpec kCodecs[] = {
    {{"H264", "X264", "AVC1"}, "libx264", "h264", AV_PIX_FMT_YUV420P, kPacedTemporal},
    {{"VP80", nullptr, nullptr}, "libvpx", "vp8", AV_PIX_FMT_YUV420P, kPacedTemporal},
    {{"MJPG", nullptr, nullptr}, "mjpeg", "mjpeg", AV_PIX_FMT_YUVJ420P, kCodecQuality},
    {{"WMV3", nullptr, nullptr}, nullptr, "wmv3", AV_PIX_FMT_NONE, kCodecTemporal | kCodecFastTemporal},
};

// FOURCCs compare without regard to case, as codec drivers registered both spellings.
std::uint32_t foldCase(std::uint32_t fourcc) {
    // Upper-cases each of the four bytes in place, so 'h264' becomes 'H264'; digits and other
    // bytes pass through unchanged.
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i)
        out |= std::uint32_t(std::toupper(int((fourcc >> (8 * i)) & 0xFF))) << (8 * i);
    return out;
}

// Packs four characters with the first in the lowest byte, the same order foldCase walks; text
// must hold at least four characters.
std::uint32_t fourccOf(const char* text) {
    return std::uint32_t(std::uint8_t(text[0])) | (std::uint32_t(std::uint8_t(text[1])) << 8) |
           (std::uint32_t(std::uint8_t(text[2])) << 16) | (std::uint32_t(std::uint8_t(text[3])) << 24);
}

// Only the argument is folded, since the table codes are already upper case, so 'avc1' finds the
// H264 row. Returns null when no row matches.
const CodecSpec* findSpec(std::uint32_t fourcc) {
    const std::uint32_t folded = foldCase(fourcc);
    for (const auto& spec : kCodecs)
        for (const char* code : spec.fourccs)
            if (code && fourccOf(code) == folded)
                return &spec;
    return nullptr;
}

// Null for an unknown FOURCC or a decode-only row, so CanCompress is false for WMV3 even when its
// decoder exists.
const AVCodec* findEncoder(const CodecSpec* spec) {
    return spec && spec->encoder ? avcodec_find_encoder_by_name(spec->encoder) : nullptr;
}

const AVCodec* findDecoder(const CodecSpec* spec) {
    return spec ? avcodec_find_decoder_by_name(spec->decoder) : nullptr;
}

// Sets the library-wide log level once per process, when the first TVideoCoDec is constructed.
void quietLibraries() {
    static std::once_flag once;
    // The decoders complain about every frame before the first key frame and every broken one, some of it at
    // their highest level; the results say enough.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Bounds both sides to 1..kMaxSide; callers pass heights as absolute values.
bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= TVideoCoDec::kMaxSide && height <= TVideoCoDec::kMaxSide;
}

// Windows Media Video 9 streams need a sequence header, which senders never transmit (their receivers rebuilt it
// from a compressor of their own). This one is main profile with the usual tools: loop filter, fast transform,
// variable-size transforms, no B-frames, no range reduction.
constexpr std::array<std::uint8_t, 4> kWmv3SequenceHeader = {0x4F, 0xF9, 0x08, 0x01};

} // namespace

// Writes the picture as a bottom-up 24-bit DIB: the last picture row goes first, and each pixel's
// bytes are swapped from RGB to BGR. Rows are rowBytes24(width) apart, and dib is resized to
// height such rows.
void pictureToDib(const QImage& picture, wire::Bytes& dib) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    const std::size_t stride = wire::BitmapInfoHeader::rowBytes24(width);
    dib.resize(stride * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = rgb.constScanLine(y);
        std::uint8_t* dst = dib.data() + stride * std::size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
}

// The bytes a frame may use: the target plus a quarter of the running balance, but never less than
// half the target. With target 717, balance -1283 gives 717 - 320 = 397, balance -4000 gives the
// floor of 358, and balance +800 gives 917.
int frameAllowance(int target, int balance) {
    return std::max(target + balance / 4, target / 2);
}

// Asks for key frames only when the wrapper forces them. keyRate 0 keys frame 0 alone. Otherwise
// the countdown starts at 0, so the first call keys; with keyRate 2, frames 0, 2, 4 ... are
// requested.
bool TKeyFrameClock::request(std::uint32_t frameNumber) {
    if (!forceKeyFrames)
        return false;
    if (keyRate == 0)
        return frameNumber == 0;
    if (--countdown <= 0) {
        countdown = keyRate;
        return true;
    }
    return false;
}

// A key frame the codec made on its own restarts the countdown, so the interval counts from the
// last real key frame.
void TKeyFrameClock::produced(bool keyFrame) {
    if (keyFrame)
        countdown = keyRate;
}

// The libav objects of one open codec. The context, frame and packet live for one Begin…Finish
// stream, while the scaler is kept across streams and freed only with the Impl.
struct TVideoCoDec::Impl {
    const CodecSpec* spec = nullptr;
    const AVCodec* codec = nullptr;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Impl() {
        closeContext();
        sws_freeContext(scaler);
    }

    // The libav free functions accept null and reset the pointers to null, so this may run any
    // number of times.
    void closeContext() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

TVideoCoDec::TVideoCoDec() : m_impl(std::make_unique<Impl>()) {
    quietLibraries();
}

// FinishCodec frees the stream objects, then CloseCodec forgets the codec choice.
TVideoCoDec::~TVideoCoDec() {
    FinishCodec();
    CloseCodec();
}

// True when either direction exists; an unknown FOURCC finds no spec, and both lookups then give
// null.
bool TVideoCoDec::CodecInstalled(std::uint32_t fourcc) {
    const CodecSpec* spec = findSpec(fourcc);
    return findEncoder(spec) != nullptr || findDecoder(spec) != nullptr;
}

bool TVideoCoDec::CanCompress(std::uint32_t fourcc) {
    return findEncoder(findSpec(fourcc)) != nullptr;
}

// Maps a result code from lastResult to a translated message; any code not listed falls to the
// generic system text.
QString TVideoCoDec::CodecErrorText(int code) {
    switch (code) {
    case kCodecOk:
        return QCoreApplication::translate("Messages", "No error.");
    case 1:
        return QCoreApplication::translate("Messages", "Drawing not allowed.");
    case 2:
        return QCoreApplication::translate("Messages", "New palette.");
    case 3:
        return QCoreApplication::translate("Messages", "A KeyFrame is needed.");
    case 4:
        return QCoreApplication::translate("Messages", "Stop drawing");
    case kCodecUnsupported:
        return QCoreApplication::translate("Messages", "Unsupported video codec function/format");
    case kCodecBadFormat:
        return QCoreApplication::translate("Messages", "Invalid video format.");
    case kCodecMemory:
        return QCoreApplication::translate("Messages", "Not enough memory to compete.");
    case kCodecInternal:
        return QCoreApplication::translate("Messages", "Internal video codec error.");
    case kCodecBadParameters:
        return QCoreApplication::translate("Messages", "Invalid video parameters.");
    case kCodecBadParameter:
        return QCoreApplication::translate("Messages", "Invalid parameter.");
    case kCodecBadSize:
        return QCoreApplication::translate("Messages", "Invalid size.");
    case kCodecNotInstalled:
        return QCoreApplication::translate("Messages", "You don't have this video codec installed on your system.");
    case kCodecCannotUpdate:
        return QCoreApplication::translate("Messages", "Unable to update information.");
    case kCodecAborted:
        return QCoreApplication::translate("Messages", "Video encoding aborted.");
    case kCodecError:
        return QCoreApplication::translate("Messages", "Video codec produced an error.");
    case kCodecBadBitDepth:
        return QCoreApplication::translate("Messages", "Invalid bit-depth.");
    case kCodecBadImageSize:
        return QCoreApplication::translate("Messages", "Invalid image size.");
    default:
        return QCoreApplication::translate("Messages", "A system compressor error occured.");
    }
}

// Records the code for lastResult and returns false, so failure paths can return fail(...)
// directly.
bool TVideoCoDec::fail(int code) {
    m_lastResult = code;
    return false;
}

// Ends any running stream before switching codec. The mode is set even when no codec is found. The
// description is the codec's long name, or its short name if it has none, capped at 128
// characters.
bool TVideoCoDec::openCodec(Mode mode, std::uint32_t fourcc) {
    FinishCodec();
    m_mode = mode;
    m_impl->spec = findSpec(fourcc);
    m_impl->codec = mode == Mode::Compressor ? findEncoder(m_impl->spec) : findDecoder(m_impl->spec);
    if (!m_impl->codec)
        return fail(kCodecNotInstalled);
    m_description =
        QString::fromLatin1(m_impl->codec->long_name ? m_impl->codec->long_name : m_impl->codec->name).left(128);
    m_flags = m_impl->spec->flags;
    m_lastResult = kCodecOk;
    return true;
}

bool TVideoCoDec::InitCompressor(wire::BitmapInfoHeader& input, wire::BitmapInfoHeader& output, int keyRate,
                                 int quality) {
    // A keyRate below 0 counts as 0, and the countdown restarts while the current forceKeyFrames
    // setting is kept.
    m_keys = TKeyFrameClock{m_keys.forceKeyFrames, std::max(keyRate, 0), 0};
    m_quality = quality;
    if (!openCodec(Mode::Compressor, output.compression()))
        return false;
    // Only uncompressed 24-bit input is accepted.
    if (input.bitCount() != 24 || input.compression() != wire::BitmapInfoHeader::kUncompressed)
        return fail(kCodecBadBitDepth);
    const int width = input.width();
    const int height = std::abs(input.height());
    // 4:2:0 pictures have whole chroma samples only for even sides.
    if (!validSize(width, height) || width % 2 != 0 || height % 2 != 0)
        return fail(kCodecBadImageSize);
    // input is rewritten as a plain RGB 24 header but keeps its height's sign, which tells
    // encodeOne whether the rows run bottom-up.
    input = wire::BitmapInfoHeader::rgb24(width, input.height());
    wire::BitmapInfoHeader out = wire::BitmapInfoHeader::rgb24(width, height);
    // The output always names the row's first FOURCC, so a request for 'AVC1' is written as
    // 'H264'.
    out.setCompression(fourccOf(m_impl->spec->fourccs[0]));
    // The worst case of every codec here: the raw picture with room for headers.
    out.setImageSize(std::uint32_t(av_image_get_buffer_size(AV_PIX_FMT_BGR24, width, height, 1)) + 4096);
    output = out;
    m_inputFormat = input;
    m_outputFormat = output;
    // Codecs without the quality flag ignore the quality, so it is stored as 0.
    if (!(m_flags & kCodecQuality))
        m_quality = 0;
    // Pacing starts unset until SetFramesInfo gives a target, and each new setup starts from an
    // even balance.
    m_target = 0;
    m_balance = 0;
    return true;
}

// Both the stream's size and the output size must be in bounds; unlike compression, odd sides are
// allowed here.
bool TVideoCoDec::InitDecompressor(const wire::BitmapInfoHeader& compressed, wire::BitmapInfoHeader& output,
                                   int keyRate, int quality) {
    m_keys = TKeyFrameClock{m_keys.forceKeyFrames, std::max(keyRate, 0), 0};
    m_quality = quality;
    if (!openCodec(Mode::Decompressor, compressed.compression()))
        return false;
    if (!validSize(compressed.width(), std::abs(compressed.height())) ||
        !validSize(output.width(), std::abs(output.height())))
        return fail(kCodecBadImageSize);
    m_inputFormat = compressed;
    m_outputFormat = output;
    return true;
}

// Ignored before any codec is opened. The target is the data rate's share of one frame, kept only
// for codecs with the data-rate flag: 7168 bytes/s at 100 000 µs per frame gives lround(716.8) =
// 717 bytes. frameCount is not used.
void TVideoCoDec::SetFramesInfo(int dataRate, int microsecondsPerFrame, int frameCount) {
    if (m_mode == Mode::None)
        return;
    m_dataRate = std::max(dataRate, 0);
    m_microsecondsPerFrame = std::max(microsecondsPerFrame, 0);
    m_target = dataRate > 0 && (m_flags & kCodecDataRate)
                   ? int(std::lround(double(dataRate) * microsecondsPerFrame / 1'000'000.0))
                   : 0;
    m_lastResult = kCodecOk;
}

// A fresh codec context for a Begin, sized as the stream; null (with the result set) when it cannot be.
AVCodecContext* TVideoCoDec::newContext(Mode mode) {
    // A Begin must follow the Init of the same mode, and the previous stream's objects are freed
    // first.
    if (m_mode != mode || !m_impl->codec) {
        fail(kCodecBadParameters);
        return nullptr;
    }
    m_impl->closeContext();
    AVCodecContext* c = m_impl->context = avcodec_alloc_context3(m_impl->codec);
    m_impl->frame = av_frame_alloc();
    m_impl->packet = av_packet_alloc();
    if (!c || !m_impl->frame || !m_impl->packet) {
        fail(kCodecMemory);
        return nullptr;
    }
    // The size comes from the input format: the picture for a compressor, or the announced stream
    // for a decompressor.
    c->width = m_inputFormat.width();
    c->height = std::abs(m_inputFormat.height());
    // One thread each: a broadcaster shares the machine with the viewers, the voice and the rest of the session.
    c->thread_count = 1;
    return c;
}

// Needs InitCompressor first, and SetFramesInfo before this call for a frame rate and pacing. The
// frame counter restarts, so the next frame is frame 0 again.
bool TVideoCoDec::BeginCompress() {
    m_frameNumber = 0;
    m_compressing = false;
    AVCodecContext* c = newContext(Mode::Compressor);
    if (!c)
        return false;
    // The rate comes from the frame period: 100 000 µs gives 10 fps, and with no period set it is
    // 10.
    const int fps = m_microsecondsPerFrame > 0 ? std::max(1, int(std::lround(1e6 / m_microsecondsPerFrame))) : 10;
    c->pix_fmt = m_impl->spec->encodeFormat;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->max_b_frames = 0;
    // The wrapper decides key frames; the codec's own interval only matters when it decides.
    c->gop_size = m_keys.forceKeyFrames ? 100000 : (m_keys.keyRate > 0 ? m_keys.keyRate : 250);
    // bit_rate is in bits per second, so 7168 bytes/s becomes 57 344, with a one-second buffer.
    if (m_target > 0) {
        // Average at the data rate; the per-frame allowance narrows the buffer frame by frame.
        c->bit_rate = std::int64_t(m_dataRate) * 8;
        c->rc_max_rate = c->bit_rate;
        c->rc_buffer_size = int(c->bit_rate);
    }
    if (m_flags & kCodecQuality) {
        // Quality 0..10000 onto the JPEG scale 31..2.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality 1000 gives 31 - 29000/10000 = 29, quality 10 000 gives 2, and quality 0 gives
        // 31.
        c->global_quality = FF_QP2LAMBDA * (31 - std::clamp(m_quality, 0, 10000) * 29 / 10000);
    }
    // Encoder options for low latency, so each frame comes out as soon as it is sent, which
    // encodeOne relies on; for libx264, a forced key frame also becomes an IDR frame.
    if (std::string_view(m_impl->codec->name) == "libx264") {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c->priv_data, "forced-idr", "1", 0);
    } else if (std::string_view(m_impl->codec->name) == "libvpx") {
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(c->priv_data, "lag-in-frames", 0, 0);
    }
    // Any open failure other than running out of memory is reported as a bad format.
    const int r = avcodec_open2(c, m_impl->codec, nullptr);
    if (r < 0)
        return fail(r == AVERROR(ENOMEM) ? kCodecMemory : kCodecBadFormat);
    // The frame the scaler writes into, in the encoder's pixel format and size, allocated once per
    // stream.
    m_impl->frame->format = c->pix_fmt;
    m_impl->frame->width = c->width;
    m_impl->frame->height = c->height;
    if (av_frame_get_buffer(m_impl->frame, 0) < 0)
        return fail(kCodecMemory);
    // Converts BGR 24 at the same size; any resizing has already been done by the caller.
    m_impl->scaler = sws_getCachedContext(m_impl->scaler, c->width, c->height, AV_PIX_FMT_BGR24, c->width, c->height,
                                          c->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_impl->scaler)
        return fail(kCodecMemory);
    m_compressing = true;
    m_lastResult = kCodecOk;
    return true;
}

bool TVideoCoDec::BeginDecompress() {
    m_decompressing = false;
    AVCodecContext* c = newContext(Mode::Decompressor);
    if (!c)
        return false;
    // LOW_DELAY asks the decoder to output each frame without waiting for later ones, which
    // DecompressFrame relies on.
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // A stream may claim any size in its own headers; nothing bigger than a large camera is decoded.
    c->max_pixels = std::int64_t(kMaxSide) * kMaxSide;
    if (m_impl->codec->id == AV_CODEC_ID_WMV3) {
        // The buffer is zeroed, so the padding libavcodec requires after extradata reads as zeros;
        // the context frees it along with itself.
        c->extradata =
            static_cast<std::uint8_t*>(av_mallocz(kWmv3SequenceHeader.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!c->extradata)
            return fail(kCodecMemory);
        std::copy(kWmv3SequenceHeader.begin(), kWmv3SequenceHeader.end(), c->extradata);
        c->extradata_size = int(kWmv3SequenceHeader.size());
    }
    if (avcodec_open2(c, m_impl->codec, nullptr) < 0)
        return fail(kCodecBadFormat);
    m_decompressing = true;
    m_lastResult = kCodecOk;
    return true;
}

// Ends the stream but keeps the codec and formats, so a Begin can follow without a new Init.
void TVideoCoDec::FinishCodec() {
    m_compressing = false;
    m_decompressing = false;
    m_impl->closeContext();
}

// After this, SetFramesInfo does nothing and a Begin fails with bad parameters until the next
// Init.
void TVideoCoDec::CloseCodec() {
    m_impl->codec = nullptr;
    m_impl->spec = nullptr;
    m_mode = Mode::None;
}

// The allowance becomes the encoder's buffer for this one frame: the rate it may fill at is the allowance per
// frame, so the frame cannot take more. The average stays at the data rate.
void TVideoCoDec::applyAllowance(int allowance) {
    AVCodecContext* c = m_impl->context;
    if (m_target <= 0)
        return;
    // Frames per second come from the time base set in BeginCompress, so {1, 10} gives 10.
    const std::int64_t fps = c->time_base.num > 0 ? c->time_base.den / c->time_base.num : 10;
    // The first frame, which CompressFrame gives the unlimited allowance, gets back the plain data
    // rate.
    if (allowance >= kUnlimitedAllowance) {
        c->rc_max_rate = std::int64_t(m_dataRate) * 8;
        c->rc_buffer_size = int(c->rc_max_rate);
        return;
    }
    // An allowance of 397 bytes at 10 fps gives 31 760 bit/s and a 3176-bit buffer, about one
    // frame's worth.
    c->rc_max_rate = std::int64_t(allowance) * 8 * fps;
    c->rc_buffer_size = int(std::min<std::int64_t>(std::int64_t(allowance) * 8, INT_MAX));
}

// Converts one DIB into the codec frame and encodes it; the packet holds the result until the next
// call.
bool TVideoCoDec::encodeOne(std::span<const std::uint8_t> pixels, bool key, int allowance) {
    Impl& d = *m_impl;
    const int height = std::abs(m_inputFormat.height());
    const int stride = int(wire::BitmapInfoHeader::rowBytes24(m_inputFormat.width()));
    // pixels must hold at least height rows of rowBytes24(width) bytes.
    if (pixels.size() < std::size_t(stride) * height)
        return fail(kCodecBadSize);
    // Bottom-up pictures are read from their last row upwards.
    const bool bottomUp = m_inputFormat.height() > 0;
    const std::uint8_t* src[1] = {bottomUp ? pixels.data() + std::size_t(stride) * (height - 1) : pixels.data()};
    // Starting at the last row in memory with a negative stride feeds the scaler the top picture
    // row first.
    const int srcStride[1] = {bottomUp ? -stride : stride};
    // The encoder may still hold a reference to the frame's buffer; when it does, this gives the
    // frame a buffer of its own.
    if (av_frame_make_writable(d.frame) < 0)
        return fail(kCodecMemory);
    sws_scale(d.scaler, src, srcStride, 0, height, d.frame->data, d.frame->linesize);
    // pts counts frames in the 1/fps time base.
    d.frame->pts = m_frameNumber;
    d.frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    d.frame->key_frame = key ? 1 : 0;
    if (m_flags & kCodecQuality)
        d.frame->quality = d.context->global_quality;
    applyAllowance(allowance);
    // Drops the previous packet, so the span CompressFrame returned for it is no longer valid from
    // here.
    av_packet_unref(d.packet);
    if (avcodec_send_frame(d.context, d.frame) < 0)
        return fail(kCodecError);
    // The low-latency settings give one packet per frame at once.
    if (avcodec_receive_packet(d.context, d.packet) < 0)
        return fail(kCodecError);
    return true;
}

// Returns an empty frame when no stream is running or encoding fails. The frame number advances
// either way, so pts and the frame-0 checks keep counting.
TCompressedFrame TVideoCoDec::CompressFrame(std::span<const std::uint8_t> pixels) {
    if (!m_compressing)
        return {};
    const bool key = m_keys.request(m_frameNumber);
    const int allowance = m_target == 0 ? 0 : frameAllowance(m_target, m_balance);
    // Frame 0 gets no limit, though its size still counts against the balance. The allowance is 0
    // when there is no target, and applyAllowance then does nothing.
    m_lastAllowance = m_frameNumber == 0 ? kUnlimitedAllowance : allowance;
    const bool ok = encodeOne(pixels, key, m_lastAllowance);
    ++m_frameNumber;
    if (!ok)
        return {};
    m_lastResult = kCodecOk;
    const int size = m_impl->packet->size;
    // With target 717, a 2000-byte frame leaves a balance of -1283, which shrinks the next
    // allowance to 397.
    if (m_target > 0)
        m_balance += m_target - size;
    const bool keyFrame = (m_impl->packet->flags & AV_PKT_FLAG_KEY) != 0;
    m_keys.produced(keyFrame);
    // The span points into the packet and stays valid only until the next CompressFrame,
    // FinishCodec or destruction.
    return {std::span<const std::uint8_t>(m_impl->packet->data, std::size_t(size)), keyFrame};
}

// Sends one compressed frame and needs a picture back at once; a packet that yields none fails
// with kCodecError. The keyFrame flag is not used, and data larger than kMaxVideoFrameBytes is
// refused.
bool TVideoCoDec::DecompressFrame(std::span<const std::uint8_t> data, bool) {
    if (!m_decompressing || data.empty() || data.size() > std::size_t(wire::kMaxVideoFrameBytes))
        return fail(kCodecBadParameter);
    Impl& d = *m_impl;
    // The decoder reads a little beyond the end of its input; the packet's own buffer is padded for it.
    if (av_new_packet(d.packet, int(data.size())) < 0)
        return fail(kCodecMemory);
    std::copy(data.begin(), data.end(), d.packet->data);
    const int sent = avcodec_send_packet(d.context, d.packet);
    // The packet is released at once; the decoder keeps its own reference to the data if it needs
    // one.
    av_packet_unref(d.packet);
    if (sent < 0 || avcodec_receive_frame(d.context, d.frame) < 0)
        return fail(kCodecError);
    m_lastResult = kCodecOk;
    return true;
}

bool TVideoCoDec::DecompressToBitmap(std::span<const std::uint8_t> data, bool keyFrame, QImage& bitmap) {
    if (data.empty() || !DecompressFrame(data, keyFrame))
        return false;
    Impl& d = *m_impl;
    const int width = m_outputFormat.width();
    const int height = std::abs(m_outputFormat.height());
    // The bitmap is reused when it already has the output size and the RGB32 format; otherwise it
    // is replaced.
    if (bitmap.width() != width || bitmap.height() != height || bitmap.format() != QImage::Format_RGB32)
        bitmap = QImage(width, height, QImage::Format_RGB32);
    if (bitmap.isNull())
        return fail(kCodecMemory);
    // A stream whose pictures are not the announced size is drawn at the announced size all the same.
    d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height, AVPixelFormat(d.frame->format), width,
                                    height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler)
        return fail(kCodecBadFormat);
    std::uint8_t* dst[1] = {bitmap.bits()};
    const int dstStride[1] = {int(bitmap.bytesPerLine())};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, dst, dstStride);
    return true;
}

} // namespace video
