#pragma once
// Pictures of image objects: how they are loaded from files, and how they travel inside an object's stream.

#include "wire/Bytes.h"

#include <QImage>
#include <QString>

#include <optional>
#include <span>

namespace whiteboard {

/// An opaque picture and, optionally, the colour through which the board shows.
struct TPicture {
    QImage image; ///< RGB32
    std::optional<QRgb> transparent;

    bool isNull() const { return image.isNull(); }
};

/// `ImageFormat` values: what a picture came from.
inline constexpr int kImageBmp = 0;
inline constexpr int kImageJpeg = 1;
inline constexpr int kImagePng = 2;

inline constexpr int kStreamJpegQuality = 70;
inline constexpr int kStreamPngLevel = 9;
/// Files larger than this are not read as pictures.
inline constexpr qint64 kMaxPictureFileBytes = 256 << 20;

/// `ImageFormat` from a file name's lower-cased extension: .bmp 0, .jpg/.jpeg 1, anything else 2.
int imageFormatOfFile(const QString& fileName);

/// Decodes a picture file: GIF first frame, PNG with its transparent colour (white when it has none), icons onto
/// a canvas one pixel larger, anything else through Qt's readers. nullopt when the file cannot be decoded.
std::optional<TPicture> loadPictureFile(const QString& fileName);

/// The format a picture is written in: -1 takes the object's own format, then anything but PNG is JPEG.
int streamImageFormat(int requested, int ownFormat);
/// Encodes for a stream: 1 JPEG at quality 70, 2 PNG at level 9 (keeping the transparent colour). Empty on failure.
wire::Bytes encodeStreamPicture(const TPicture& picture, int format);
/// Decodes a picture from a stream: 1 JPEG, 2 PNG, anything else a Windows bitmap file. Null on failure.
TPicture decodeStreamPicture(int format, std::span<const std::uint8_t> bytes);

/// A Windows bitmap file (or any other format Qt reads when `format` is empty) within the picture limits.
QImage decodeWithQt(std::span<const std::uint8_t> bytes, const char* format);

} // namespace whiteboard
