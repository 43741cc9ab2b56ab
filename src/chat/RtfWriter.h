#pragma once
// A small writer of Rich Text Format: text runs with bold, size and colour, line breaks, and PNG pictures.
// Enough for saved chat logs; every reader of RTF 1.5 and later shows them.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

class QTextDocument;

namespace chat {

/// The look of one text run.
struct RtfStyle {
    bool bold = false;
    qreal points = 10;
    QColor colour = Qt::black;
};

class RtfWriter {
public:
    /// fontName goes into the font table as the only font.
    explicit RtfWriter(const QString& fontName = QStringLiteral("Tahoma"));

    /// Appends text in a style; characters outside ASCII become \uN escapes, line feeds become \line.
    void text(const QString& text, const RtfStyle& style);
    /// Ends the paragraph.
    void paragraph();
    /// Appends a picture as PNG, shown at widthPx x heightPx logical pixels (96 per inch).
    void picture(const QImage& image, int widthPx, int heightPx);
    /// The whole document; the writer can no longer be used afterwards.
    QByteArray finish();

private:
    int colourIndex(const QColor& colour);
    void applyStyle(const RtfStyle& style);

    QString m_fontName;
    QList<QColor> m_colours;
    QHash<qint64, QByteArray> m_pngHex; ///< by QImage::cacheKey: a page repeats the same few pictures
    QByteArray m_body;
    RtfStyle m_current;
    bool m_styled = false;
};

/// The document's text, formats and pictures (image resources) as RTF.
QByteArray documentToRtf(const QTextDocument& document);
/// Writes documentToRtf to path; false when the file could not be written.
bool saveDocumentAsRtf(const QTextDocument& document, const QString& path);

} // namespace chat
