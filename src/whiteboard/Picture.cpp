/*
 * Loads pictures from files and carries them in and out of an object's stream. File loading picks
 * a decoder by the lower-cased extension: GIF takes its first frame, PNG goes through libpng with
 * its transparent colour, JPEG through its own codec, icons onto a white canvas, and anything else
 * through Qt's readers, laid over white. Stream pictures are written only as PNG or JPEG and read
 * back as JPEG, PNG or a bitmap. Pictures read through Qt are checked against the picture limits
 * from the header before reading and again after.
 */
#include "whiteboard/Picture.h"

#include "whiteboard/GifDecoder.h"
#include "whiteboard/JpegCodec.h"
#include "whiteboard/PictureLimits.h"
#include "whiteboard/PngCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace whiteboard {

namespace {

// A view over the array's bytes, valid only while the array lives.
std::span<const std::uint8_t> asBytes(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size())};
}

// Pictures are opaque; anything with alpha is laid over white first.
QImage opaque(const QImage& image) {
    // A null image stays null through the conversion, so the callers' null checks still see the
    // failure.
    if (image.isNull() || !image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// Icons keep their own size on a white canvas one pixel larger, as they were drawn onto a new bitmap.
QImage iconCanvas(const QImage& icon) {
    if (icon.isNull())
        return {};
    // A 32 x 32 icon gives a 33 x 33 canvas whose right column and bottom row stay white.
    QImage out(icon.width() + 1, icon.height() + 1, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, icon);
    return out;
}

} // namespace

int imageFormatOfFile(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return kImageBmp;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return kImageJpeg;
    return kImagePng;
}

QImage decodeWithQt(std::span<const std::uint8_t> bytes, const char* format) {
    // Wraps the caller's bytes without copying; they only need to live through this call.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Qt's limit is in megabytes: 40,000,000 pixels x 4 bytes / 2^20 is 152.6, truncated to 152,
    // plus 1 gives 153.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1 << 20)) + 1);
    const QSize size = reader.size();
    // A size the header does not give is not refused here; the read picture is checked instead.
    if (size.isValid() && !pictureSizeAllowed(size.width(), size.height()))
        return {};
    QImage image = reader.read();
    if (image.isNull() || !pictureSizeAllowed(image.width(), image.height()))
        return {};
    return image;
}

std::optional<TPicture> loadPictureFile(const QString& fileName) {
    QFile file(fileName);
    // The size check comes before readAll, so no more than 256 MiB is ever read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes)
        return std::nullopt;
    const QByteArray data = file.readAll();
    const QString ext = QFileInfo(fileName).suffix().toLower();
    TPicture picture;
    if (ext == QLatin1String("gif")) {
        picture.image = decodeGifFirstFrame(asBytes(data));
    } else if (ext == QLatin1String("png")) {
        // true: a PNG without tRNS still gets white as its transparent colour.
        DecodedPng png = decodePng(asBytes(data), true);
        picture.image = std::move(png.image);
        picture.transparent = png.transparent;
    } else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        picture.image = decodeJpeg(asBytes(data));
    } else if (ext == QLatin1String("ico") || ext == QLatin1String("cur")) {
        picture.image = iconCanvas(decodeWithQt(asBytes(data), "ico"));
    } else {
        // A null format lets Qt choose the reader from the content.
        picture.image = opaque(decodeWithQt(asBytes(data), nullptr));
    }
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

int streamImageFormat(int requested, int ownFormat) {
    // Requested -1 with own format 0 (bitmap) gives 0, written as JPEG; requested 2 gives PNG
    // whatever the object's format.
    const int format = requested == -1 ? ownFormat : requested;
    return format == kImagePng ? kImagePng : kImageJpeg;
}

wire::Bytes encodeStreamPicture(const TPicture& picture, int format) {
    if (format == kImagePng)
        return encodePng(picture.image, kStreamPngLevel, picture.transparent);
    return encodeJpeg(picture.image, kStreamJpegQuality);
}

TPicture decodeStreamPicture(int format, std::span<const std::uint8_t> bytes) {
    TPicture picture;
    if (format == kImageJpeg) {
        picture.image = decodeJpeg(bytes);
    } else if (format == kImagePng) {
        // false: a stream PNG without tRNS keeps no transparent colour.
        DecodedPng png = decodePng(bytes, false);
        picture.image = std::move(png.image);
        picture.transparent = png.transparent;
    } else {
        // Any format other than 1 or 2 is read as a bitmap.
        picture.image = opaque(decodeWithQt(bytes, "bmp"));
    }
    return picture;
}

} // namespace whiteboard
