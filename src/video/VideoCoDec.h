#pragma once
// TVideoCoDec: one video codec instance, chosen by its FOURCC, that either compresses 24-bit pictures (the
// broadcaster) or decompresses a stream and draws it into a picture (a viewer). Over libavcodec and libswscale:
//   "H264" (also "X264", "AVC1")  libx264 / h264   the default; low-latency settings, no B-frames
//   "VP80"                        libvpx / vp8      real-time settings
//   "MJPG"                        mjpeg / mjpeg     every frame a key frame; honours the quality
//   "WMV3"                        - / wmv3          decode only: no library here can encode it
// The wrapper decides key frames itself (a forced key frame every keyRate frames), paces the compressed size
// against a per-frame target, and turns result codes into texts. Streams carry no extra data: every key frame
// is self-contained, so a viewer that joins at a key frame decodes from there.
//
// Threads: one thread at a time (the main thread, in the video windows); no lock.

#include "wire/VideoRecords.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

struct AVCodecContext;

namespace video {

/// Result codes of codec calls, numbered as the compression manager numbered them; CodecErrorText explains.
enum TCodecResult : int {
    kCodecOk = 0,
    kCodecUnsupported = -1,
    kCodecBadFormat = -2,
    kCodecMemory = -3,
    kCodecInternal = -4,
    kCodecBadParameters = -5,
    kCodecBadParameter = -6,
    kCodecBadSize = -7,
    kCodecNotInstalled = -8,
    kCodecCannotUpdate = -9,
    kCodecAborted = -10,
    kCodecError = -100,
    kCodecBadBitDepth = -200,
    kCodecBadImageSize = -201,
};

/// Capability flags of a codec.
enum TCodecFlag : std::uint32_t {
    kCodecQuality = 0x1,       ///< honours the quality value
    kCodecDataRate = 0x2,      ///< can be paced to a data rate
    kCodecTemporal = 0x4,      ///< frames depend on earlier frames
    kCodecFastTemporal = 0x20, ///< keeps its own reference frames
};

/// The allowance of one frame from the target and the balance of earlier frames: target + balance / 4, but
/// never below target / 2 (integer arithmetic, as the balance is signed).
int frameAllowance(int target, int balance);

/// The wrapper's key-frame decision. With forced key frames and keyRate > 0 the countdown starts at 0, so frames
/// 0, keyRate, 2 keyRate ... are asked to be key; a key frame the codec makes on its own restarts the countdown.
struct TKeyFrameClock {
    bool forceKeyFrames = false;
    int keyRate = 0; ///< 0: only the first frame
    int countdown = 0;

    /// Whether frame `frameNumber` (counted from 0 since compression started) is asked to be a key frame.
    bool request(std::uint32_t frameNumber);
    /// The codec's answer: a key frame restarts the countdown.
    void produced(bool keyFrame);
};

/// Lays a picture out as the compressor reads 24-bit pictures: blue, green, red, rows padded to 32 bits, the
/// bottom row first. dib is reused by the caller.
void pictureToDib(const QImage& picture, wire::Bytes& dib);

/// A compressed frame; empty data means none (the caller skips it). The bytes live until the next call.
struct TCompressedFrame {
    std::span<const std::uint8_t> data;
    bool keyFrame = false;
};

class TVideoCoDec {
public:
    enum class Mode { None, Compressor, Decompressor };

    /// Largest picture side the wrapper accepts, from a camera or from the wire.
    static constexpr int kMaxSide = 4096;
    static constexpr int kUnlimitedAllowance = 0xFFFFFF;

    TVideoCoDec();
    ~TVideoCoDec();
    TVideoCoDec(const TVideoCoDec&) = delete;
    TVideoCoDec& operator=(const TVideoCoDec&) = delete;

    /// True when this layer has the codec of that FOURCC, to compress or to decompress.
    static bool CodecInstalled(std::uint32_t fourcc);
    /// True when it can compress with it (WMV3 can only be decompressed).
    static bool CanCompress(std::uint32_t fourcc);
    static QString CodecErrorText(int code);

    /// Opens a compressor for 24-bit pictures of the input's size. The output header is made the stream's:
    /// the codec's FOURCC, the size, 24 bits and the worst-case compressed size; both headers are copied back.
    bool InitCompressor(wire::BitmapInfoHeader& input, wire::BitmapInfoHeader& output, int keyRate, int quality);
    /// Opens a decompressor for a stream described by `compressed`, drawing pictures of the output's size.
    bool InitDecompressor(const wire::BitmapInfoHeader& compressed, wire::BitmapInfoHeader& output, int keyRate,
                          int quality);
    /// Pacing: target bytes per frame = dataRate (bytes/s) * microsecondsPerFrame / 1 000 000, rounded, when
    /// the codec can be paced; else 0 (none).
    void SetFramesInfo(int dataRate, int microsecondsPerFrame, int frameCount);
    bool BeginCompress();
    bool BeginDecompress();
    /// Ends compression or decompression; the codec stays open for another Begin.
    void FinishCodec();
    void CloseCodec();

    /// Compresses one 24-bit picture laid out as the input header says (blue, green, red; rows padded to 32
    /// bits; bottom-up for a positive height).
    TCompressedFrame CompressFrame(std::span<const std::uint8_t> pixels);
    /// Decodes one frame; false when the codec gave no picture (a broken frame, or a frame before the first
    /// key frame). The picture stays inside the codec until the next call.
    bool DecompressFrame(std::span<const std::uint8_t> data, bool keyFrame);
    /// Decodes one frame and draws it 1:1 into bitmap, which is made the output header's size.
    bool DecompressToBitmap(std::span<const std::uint8_t> data, bool keyFrame, QImage& bitmap);
    const wire::BitmapInfoHeader& GetOutputFormat() const { return m_outputFormat; }

    /// The codec's description (at most 128 characters), which the broadcaster shows once started.
    const QString& description() const { return m_description; }
    bool compressing() const { return m_compressing; }
    bool decompressing() const { return m_decompressing; }
    int lastResult() const { return m_lastResult; }
    std::uint32_t frameNumber() const { return m_frameNumber; }
    int target() const { return m_target; }
    /// The allowance the last compressed frame was given.
    int lastAllowance() const { return m_lastAllowance; }

    void setForceKeyFrames(bool on) { m_keys.forceKeyFrames = on; }

private:
    struct Impl;

    bool openCodec(Mode mode, std::uint32_t fourcc);
    AVCodecContext* newContext(Mode mode);
    bool fail(int code);
    void applyAllowance(int allowance);
    bool encodeOne(std::span<const std::uint8_t> pixels, bool key, int allowance);

    std::unique_ptr<Impl> m_impl;
    Mode m_mode = Mode::None;
    QString m_description;
    std::uint32_t m_flags = 0;
    wire::BitmapInfoHeader m_inputFormat;
    wire::BitmapInfoHeader m_outputFormat;
    bool m_compressing = false;
    bool m_decompressing = false;
    std::uint32_t m_frameNumber = 0;
    TKeyFrameClock m_keys;
    int m_quality = 0;
    int m_dataRate = 0;
    int m_microsecondsPerFrame = 0;
    int m_target = 0;
    int m_balance = 0;
    int m_lastAllowance = 0;
    int m_lastResult = 0;
};

} // namespace video
