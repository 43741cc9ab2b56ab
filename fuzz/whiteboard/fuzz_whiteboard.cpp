// Paint-object streams and the picture decoders over arbitrary bytes. The first byte picks the parser; a stream
// that reads is also drawn at two scales, since received objects are drawn at once.

#include "whiteboard/GifDecoder.h"
#include "whiteboard/JpegCodec.h"
#include "whiteboard/ObjectStream.h"
#include "whiteboard/Picture.h"
#include "whiteboard/PngCodec.h"
#include "wire/Bytes.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdint>

namespace {

// The canvas is static, so each input draws over the same 200 x 150 image instead of allocating a
// new one; ScreenBounds' result is discarded and the call runs only to exercise it.
void drawObject(const whiteboard::TPaintObject& object) {
    static QImage canvas(200, 150, QImage::Format_RGB32);
    QPainter p(&canvas);
    for (double s : {1.0, 0.66}) {
        object.Draw(p, QPoint(), s, s);
        object.DrawSelection(p, s, s);
        object.ScreenBounds(s, s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_whiteboard";
    static char* argv[] = {name, nullptr};
    // The offscreen platform must be set before the application is built, so both happen once
    // inside this lambda; the application is never deleted.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    // The first byte modulo 5 picks the parser, for example 7 gives 2, the PNG decoder; values of
    // 4 go to Qt's BMP reader.
    switch (data[0] % 5) {
    case 0: {
        whiteboard::TPaintObject object(nullptr, 1, 1);
        try {
            wire::ByteReader r(bytes);
            object.ReadFrom(r, false);
        } catch (const wire::WireError&) {
            // A stream that throws is never drawn; only a fully read object reaches the drawing
            // and hit tests.
            return 0;
        }
        drawObject(object);
        object.HitTest(10, 10);
        object.HandleAt(10, 10);
        object.toStream(true, -1);
        break;
    }
    case 1:
        whiteboard::decodeJpeg(bytes);
        break;
    case 2:
        whiteboard::decodePng(bytes, true);
        break;
    case 3:
        whiteboard::decodeGifFirstFrame(bytes);
        break;
    default:
        whiteboard::decodeWithQt(bytes, "bmp");
        break;
    }
    return 0;
}
