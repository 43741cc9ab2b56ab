/*
 * Writes a QTextDocument as RTF with its bold, point size, colour and pictures. RtfWriter builds
 * the body as it goes, adding a style switch only when the style changes and entering each new
 * colour in a table. finish puts the header, font table and colour table in front of the body,
 * because the colours are known only once the body is done. documentToRtf walks blocks and
 * fragments and writes paragraph breaks between blocks. saveDocumentAsRtf writes the result
 * through QSaveFile.
 */
#include "chat/RtfWriter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cmath>

namespace chat {
namespace {

constexpr int kTwipsPerPixel = 15; // 1440 twips per inch at 96 pixels per inch
// Picture data is split into output lines of 128 hex digits.
constexpr int kHexPerLine = 128;

QByteArray escaped(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Backslash and braces are RTF syntax, so each gets a backslash in front.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\n' || u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            continue; // control characters and stray object marks have no text form
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // \uN takes a signed 16-bit number; surrogate pairs go out as two escapes. '?' is the fallback
            // character for readers without Unicode.
            out += "\\u" + QByteArray::number(static_cast<std::int16_t>(u)) + '?';
        }
    }
    return out;
}

// A point size of 0 or less, or a foreground without a brush, keeps the RtfStyle default for that
// part. Weights from DemiBold up count as bold.
RtfStyle styleOf(const QTextCharFormat& f) {
    RtfStyle s;
    s.bold = f.fontWeight() >= QFont::DemiBold;
    if (f.fontPointSize() > 0)
        s.points = f.fontPointSize();
    if (f.foreground().style() != Qt::NoBrush)
        s.colour = f.foreground().color();
    return s;
}

} // namespace

RtfWriter::RtfWriter(const QString& fontName) : m_fontName(fontName) {}

// Colours are compared after conversion to RGB, so equal colours share one entry. The first colour
// gets 1, the next new one 2.
int RtfWriter::colourIndex(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    qsizetype i = m_colours.indexOf(rgb);
    if (i < 0) {
        m_colours << rgb;
        i = m_colours.size() - 1;
    }
    return static_cast<int>(i) + 1; // entry 0 of the table is the reader's default colour
}

void RtfWriter::applyStyle(const RtfStyle& style) {
    // \fs counts half-points, so 10 pt gives 20 and 8.5 gives 17, never less than 1.
    const int halfPoints = std::max(1, static_cast<int>(std::lround(style.points * 2)));
    // m_styled is false before the first run, which forces the first switch to be written.
    if (m_styled && style.bold == m_current.bold && style.points == m_current.points &&
        style.colour.toRgb() == m_current.colour.toRgb())
        return;
    // \plain resets every attribute, so dropping bold needs no \b0.
    m_body += "\\plain\\f0\\fs" + QByteArray::number(halfPoints) + "\\cf" +
              QByteArray::number(colourIndex(style.colour)) + (style.bold ? "\\b " : " ");
    m_current = style;
    m_styled = true;
}

void RtfWriter::text(const QString& text, const RtfStyle& style) {
    if (text.isEmpty())
        return;
    applyStyle(style);
    m_body += escaped(text);
}

void RtfWriter::paragraph() {
    m_body += "\\par\r\n";
}

void RtfWriter::picture(const QImage& image, int widthPx, int heightPx) {
    if (image.isNull())
        return;
    // The hex is cached per image cacheKey, so a picture used many times is encoded once.
    // operator[] creates an empty entry on first use.
    QByteArray& hex = m_pngHex[image.cacheKey()];
    if (hex.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // On failure the empty cache entry stays, this picture is skipped and a later call tries
        // again.
        if (!image.save(&buffer, "PNG"))
            return;
        hex = png.toHex();
    }
    // \picw and \pich give the image's pixel size; the goal sizes give the shown size in twips, so
    // 19 logical pixels is 285.
    m_body += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
              QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(widthPx * kTwipsPerPixel) +
              "\\pichgoal" + QByteArray::number(heightPx * kTwipsPerPixel) + "\r\n";
    for (qsizetype i = 0; i < hex.size(); i += kHexPerLine)
        m_body += hex.mid(i, kHexPerLine) + "\r\n";
    m_body += "}";
}

QByteArray RtfWriter::finish() {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 " + escaped(m_fontName) +
                     ";}}\r\n{\\colortbl;";
    for (const QColor& c : m_colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\r\n" + m_body + "}\r\n";
    // Only the body is cleared; the colour table and the current style stay with the writer.
    m_body.clear();
    return out;
}

QByteArray documentToRtf(const QTextDocument& document) {
    // The first of the default font's families, or its family when the list is empty.
    RtfWriter w(document.defaultFont().families().value(0, document.defaultFont().family()));
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // The image is looked up in the document's resources by the format's name.
                const QImage image = document.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                const QSizeF logical = image.deviceIndependentSize();
                // A width or height set on the format wins over the image's logical size.
                const int width = static_cast<int>(img.width() > 0 ? img.width() : logical.width());
                const int height = static_cast<int>(img.height() > 0 ? img.height() : logical.height());
                // Equal pictures side by side share one fragment, one object mark each.
                for (int i = 0; i < frag.length(); ++i)
                    w.picture(image, width, height);
            } else {
                w.text(frag.text(), styleOf(f));
            }
        }
        // \par goes only between blocks, so no empty paragraph follows the last one.
        if (b.next().isValid())
            w.paragraph();
    }
    return w.finish();
}

bool saveDocumentAsRtf(const QTextDocument& document, const QString& path) {
    // QSaveFile writes to a temporary file; commit puts it in place and returns false if any step
    // failed, leaving an existing file untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(documentToRtf(document));
    return f.commit();
}

} // namespace chat
