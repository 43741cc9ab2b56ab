// Screen-sharing frames at 1920 x 1080, every pixel format, both compressors:
//   Encode/<format>/<case>/<deflater>: time per frame; the "bytes" counter is the frame's size on the wire.
//   Decode/<format>/<case>: applying that frame (zlib's inflater, which lets a cut frame keep its first part).
//   InflateWhole/<format>/<case>: libdeflate inflating the same frame at once, for comparison.
//   Tick/<format>: what the sharer does every 250 ms with a typical change (capture from a picture, convert,
//     exclusive-or, encode); "core" is the share of one core at 4 frames per second.
//   TickX11/<format>: the same on the X display of $DISPLAY (XShm capture and the cursor), when there is one.
// Cases: Full (the key frame), Window (a 400 x 300 window moved by 40 x 24 pixels), OnePixel, None.

#include "appshare/FrameCodec.h"
#include "appshare/ScreenCapture.h"
#include "appshare/Sharer.h"
#include "wire/ShareRecords.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <map>

using namespace appshare;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
enum Case { kFull, kWindow, kOnePixel, kNone };
const char* kCaseNames[] = {"Full", "Window", "OnePixel", "None"};

// A desktop: a gradient background, a few windows with title bars and lines of text, one window at `window`.
QImage desktop(QPoint window) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(30, 70, 120));
    sky.setColorAt(1, QColor(90, 140, 190));
    p.fillRect(image.rect(), sky);
    auto drawWindow = [&](QRect r, const QString& title) {
        p.fillRect(r, QColor(245, 245, 245));
        p.fillRect(r.x(), r.y(), r.width(), 24, QColor(60, 60, 80));
        p.setPen(Qt::white);
        p.drawText(r.x() + 8, r.y() + 17, title);
        p.setPen(QColor(20, 20, 20));
        for (int y = r.y() + 44, line = 0; y < r.bottom() - 8; y += 18, ++line)
            p.drawText(r.x() + 12, y,
                       QStringLiteral("Line %1 of the lesson notes: the quick brown fox jumps").arg(line));
    };
    drawWindow(QRect(60, 60, 900, 700), QStringLiteral("Notes"));
    drawWindow(QRect(1000, 120, 820, 860), QStringLiteral("Browser"));
    drawWindow(QRect(window, QSize(400, 300)), QStringLiteral("Calculator"));
    p.fillRect(0, kHeight - 40, kWidth, 40, QColor(40, 40, 40));
    return image;
}

TFrameBitmap toBitmap(const QImage& image, int format) {
    TFrameBitmap b;
    b.reset(format, image.width(), image.height());
    b.putBgrx(0, 0, image.constBits(), std::size_t(image.bytesPerLine()), image.width(), image.height());
    return b;
}

// The bitmap the encoder sees for a case: the whole picture, or the exclusive-or of two captures.
const TFrameBitmap& input(int format, Case c) {
    static std::map<std::pair<int, int>, TFrameBitmap> cache;
    auto [it, added] = cache.try_emplace({format, c});
    if (!added)
        return it->second;
    const QImage before = desktop(QPoint(400, 500));
    QImage after = c == kWindow ? desktop(QPoint(440, 524)) : before;
    if (c == kOnePixel)
        after.setPixel(1234, 567, qRgb(255, 0, 0));
    it->second = toBitmap(after, format);
    if (c != kFull)
        it->second.xorWith(toBitmap(before, format));
    return it->second;
}

const wire::Bytes& encoded(int format, Case c) {
    static std::map<std::pair<int, int>, wire::Bytes> cache;
    auto [it, added] = cache.try_emplace({format, c});
    if (added)
        TFrameEncoder(TDeflater::Zlib).encode(format, input(format, c), c != kFull, 5, it->second);
    return it->second;
}

void Encode(benchmark::State& state, int format, Case c, TDeflater deflater) {
    TFrameEncoder encoder(deflater);
    const TFrameBitmap& bitmap = input(format, c);
    wire::Bytes out;
    for (auto _ : state) {
        out.clear();
        encoder.encode(format, bitmap, c != kFull, 5, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}

void Decode(benchmark::State& state, int format, Case c) {
    TFrameDecoder decoder;
    TFrameBitmap picture;
    picture.reset(format, kWidth, kHeight);
    const wire::Bytes& frame = encoded(format, c);
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(format, picture, frame, c != kFull));
    state.counters["bytes"] = double(frame.size());
}

void InflateWhole(benchmark::State& state, int format, Case c) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const wire::Bytes& frame = encoded(format, c);
    wire::Bytes out(kFrameHeadBytes + std::size_t(kHeight) * 5 * kSegmentHeadBytes +
                    std::size_t(kWidth) * kHeight * wire::sharePixelBytes(format));
    for (auto _ : state) {
        std::size_t n = 0;
        libdeflate_zlib_decompress(d, frame.data(), frame.size(), out.data(), out.size(), &n);
        benchmark::DoNotOptimize(n);
    }
    libdeflate_free_decompressor(d);
}

// The sharer's ticks, as FrameTick makes them (capture, exclusive-or, encode), on a screen: the share of one core
// at four ticks a second is the seconds per tick times four.
void ticks(benchmark::State& state, std::shared_ptr<platform::ScreenGrabber> screen, int format, bool cursor) {
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    const QRect rect = screen->screen();
    info.setPixelFormat(static_cast<std::uint8_t>(format));
    info.setCapture(rect.x(), rect.y(), rect.width(), rect.height());
    info.setFrameSize(rect.width(), rect.height());
    info.setShowCursor(cursor);
    TSharer sharer(std::move(screen), info, TShareChoice{});
    wire::FrameHeader header;
    wire::Bytes body;
    sharer.makeFrame(header, body); // the key frame
    sharer.frameSent();
    for (auto _ : state) {
        sharer.makeFrame(header, body);
        sharer.frameSent();
    }
    state.counters["core"] =
        benchmark::Counter(double(state.iterations()) / 4.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A screen on which the 400 x 300 window moves back and forth between two places, one move a capture.
class MovingWindow : public platform::PictureScreenGrabber {
public:
    MovingWindow()
        : PictureScreenGrabber(desktop(QPoint(400, 500))), m_places{desktop(QPoint(400, 500)),
                                                                    desktop(QPoint(440, 524))} {}
    bool grab(const QRect& rect, platform::BgrxImage& into) override {
        setPicture(m_places[m_next++ & 1]);
        return PictureScreenGrabber::grab(rect, into);
    }

private:
    QImage m_places[2];
    int m_next = 0;
};

void Tick(benchmark::State& state, int format) {
    ticks(state, std::make_shared<MovingWindow>(), format, false);
}

// The real X screen (an Xvfb or a desktop) with whatever moves on it, the cursor drawn in.
void TickX11(benchmark::State& state, int format) {
    // One connection for every run, as the program keeps one (an X server with no client left resets itself,
    // refusing connections meanwhile).
    static const std::shared_ptr<platform::ScreenGrabber> grabber = platform::makeX11ScreenGrabber();
    if (!grabber) {
        state.SkipWithError("no X display");
        return;
    }
    ticks(state, grabber, format, true);
}

const std::pair<int, const char*> kFormats[] = {
    {wire::kPixels8, "8"}, {wire::kPixels16, "16"}, {wire::kPixels24, "24"}};

const bool registered = [] {
    for (auto [format, name] : kFormats) {
        for (int c = kFull; c <= kNone; ++c) {
            const std::string tail = std::string(name) + "/" + kCaseNames[c];
            for (auto [deflater, dn] : {std::pair{TDeflater::Zlib, "zlib"}, {TDeflater::Libdeflate, "libdeflate"}})
                benchmark::RegisterBenchmark(("Encode/" + tail + "/" + dn).c_str(), Encode, format, Case(c), deflater)
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Decode/" + tail).c_str(), Decode, format, Case(c))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("InflateWhole/" + tail).c_str(), InflateWhole, format, Case(c))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((std::string("Tick/") + name).c_str(), Tick, format)
            ->Unit(benchmark::kMillisecond);
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            benchmark::RegisterBenchmark((std::string("TickX11/") + name).c_str(), TickX11, format)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
