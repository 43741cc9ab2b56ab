#include "whiteboard/ObjectStream.h"

#include "wire/Bytes.h"
#include "wire/Text.h"

namespace whiteboard {

// Layout (all integers i32 little-endian, flags one byte, texts CountedText in UTF-8):
//   ObjectId, UserId, Kind, Left, Top, Right, Bottom, Reserved1 (flag), PenWidth, Text, font name, font size,
//   charset, font colour, font height, pitch, bold, italic, underline, strike-out (flags), CornerRadius,
//   Framed (flag), PenColor, FillColor, Reserved2, WordWrap (flag),
//   [kinds 7 and 8: point count, then x, y per point],
//   HasImage (flag) [image format, byte count, bytes].
// Peers and recorded sessions depend on every byte of it.

namespace {

void writeText(wire::ByteWriter& w, const QString& text) {
    wire::CountedText::write(w, wire::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                                      static_cast<std::size_t>(text.size()))));
}

QString readText(wire::ByteReader& r) {
    const std::u16string s = wire::utf8ToUtf16(wire::CountedText::read(r));
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

std::int32_t readCount(wire::ByteReader& r, std::size_t unit) {
    const std::int32_t n = r.i32();
    if (n < 0 || static_cast<std::size_t>(n) > r.remaining() / unit)
        throw wire::WireError("object stream: count beyond the stream");
    return n;
}

} // namespace

std::optional<QString> ObjectStream::textOf(std::span<const std::uint8_t> stream) {
    wire::ByteReader r(stream);
    r.skip(8); // ObjectId, UserId
    if (r.i32() != static_cast<std::int32_t>(TPaintObjectKind::pkText))
        return std::nullopt;
    r.skip(4 * 4 + 1 + 4); // the rectangle, Reserved1, PenWidth
    return readText(r);
}

void ObjectStream::write(wire::ByteWriter& w, const TPaintObjectData& o, bool includeImage, int imageFormat) {
    w.i32(o.ObjectId);
    w.i32(o.UserId);
    w.i32(static_cast<std::int32_t>(o.Kind));
    w.i32(o.Left);
    w.i32(o.Top);
    w.i32(o.Right);
    w.i32(o.Bottom);
    w.flag(o.Reserved1);
    w.i32(o.PenWidth);
    writeText(w, o.Text);
    writeText(w, o.Font.Name);
    w.i32(o.Font.Size);
    w.i32(o.Font.Charset);
    w.u32(o.Font.Color);
    w.i32(o.Font.Height);
    w.i32(o.Font.Pitch);
    w.flag(o.Font.Bold);
    w.flag(o.Font.Italic);
    w.flag(o.Font.Underline);
    w.flag(o.Font.StrikeOut);
    w.i32(o.CornerRadius);
    w.flag(o.Framed);
    w.u32(o.PenColor);
    w.u32(o.FillColor);
    w.i32(o.Reserved2);
    w.flag(o.WordWrap);
    if (isFreehand(o.Kind)) {
        w.i32(static_cast<std::int32_t>(o.Points.size()));
        for (const QPoint& p : o.Points) {
            w.i32(p.x());
            w.i32(p.y());
        }
    }
    wire::Bytes picture;
    int format = 0;
    if (includeImage && !o.Image.isNull()) {
        format = streamImageFormat(imageFormat, o.ImageFormat);
        picture = encodeStreamPicture(o.Image, format);
    }
    w.flag(!picture.empty());
    if (!picture.empty()) {
        w.i32(format);
        w.i32(static_cast<std::int32_t>(picture.size()));
        w.bytes(picture);
    }
}

void ObjectStream::read(wire::ByteReader& r, TPaintObjectData& o) {
    o.ObjectId = r.i32();
    o.UserId = r.i32();
    const std::int32_t kind = r.i32();
    if (kind < 0 || kind > 255)
        throw wire::WireError("object stream: kind out of range");
    o.Kind = static_cast<TPaintObjectKind>(kind);
    o.Left = r.i32();
    o.Top = r.i32();
    o.Right = r.i32();
    o.Bottom = r.i32();
    o.Reserved1 = r.flag();
    o.PenWidth = r.i32();
    o.Text = readText(r);
    o.Font.Name = readText(r);
    // The size goes first so that the height, read after it, decides.
    o.Font.setSize(r.i32());
    o.Font.Charset = r.i32();
    o.Font.Color = r.u32();
    o.Font.setHeight(r.i32());
    o.Font.Pitch = r.i32();
    o.Font.Bold = r.u8() == 1;
    o.Font.Italic = r.u8() == 1;
    o.Font.Underline = r.u8() == 1;
    o.Font.StrikeOut = r.u8() == 1;
    o.CornerRadius = r.i32();
    o.Framed = r.flag();
    o.PenColor = r.u32();
    o.FillColor = r.u32();
    o.Reserved2 = r.i32();
    o.WordWrap = r.flag();
    if (isFreehand(o.Kind)) {
        const std::int32_t count = readCount(r, 8);
        o.Points.resize(static_cast<std::size_t>(count));
        for (QPoint& p : o.Points) {
            const int x = r.i32();
            p = QPoint(x, r.i32());
        }
    }
    if (!r.flag())
        return;
    const std::int32_t format = r.i32();
    const std::int32_t size = readCount(r, 1);
    TPicture picture = decodeStreamPicture(format, r.bytes(static_cast<std::size_t>(size)));
    if (picture.isNull())
        throw wire::WireError("object stream: picture does not decode");
    o.Image = std::move(picture);
}

} // namespace whiteboard
