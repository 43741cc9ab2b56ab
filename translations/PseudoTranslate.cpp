// aulora-pseudo-translate IN.ts OUT.ts: fills every message of a translation source with a pseudo-translation
// (accented letters, about 30 % longer, in brackets), so a look at the windows shows text that misses tr() and
// text that a longer language would clip. Placeholders (%1, %n), mnemonics, entities and markup stay as they are.

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

QString accented(QChar c) {
    static const QString from = QStringLiteral("aceinouyACEINOUY");
    static const QString to = QStringLiteral("áçéîñöüýÅÇÉÎÑÖÜÝ");
    const auto i = from.indexOf(c);
    return i < 0 ? QString(c) : QString(to[i]);
}

QString pseudo(const QString& source) {
    QString out = QStringLiteral("[");
    qsizetype letters = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'%' && i + 1 < source.size() && (source[i + 1].isDigit() || source[i + 1] == u'n')) {
            out += source.mid(i, 2);
            ++i;
        } else if (c == u'<' || c == u'&') {
            // Markup and entities pass whole; a mnemonic "&x" passes as it is too.
            const QChar end = c == u'<' ? u'>' : u';';
            const qsizetype close = source.indexOf(end, i);
            const bool entity = c == u'&' && close > i && close - i < 8 && !source.mid(i, close - i).contains(u' ');
            if (c == u'<' && close > i) {
                out += source.mid(i, close - i + 1);
                i = close;
            } else if (entity) {
                out += source.mid(i, close - i + 1);
                i = close;
            } else {
                out += c;
            }
        } else {
            out += accented(c);
            letters += c.isLetter();
        }
    }
    out += u' ' + QString((letters * 3 + 9) / 10, u'~') + u']';
    return out;
}

// lupdate writes what XML cannot carry (a carriage return) as <byte value="xd"/>: read those back as characters.
QString readSource(QXmlStreamReader& reader) {
    QString text;
    while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::EndElement && reader.name() == u"source")) {
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement() && reader.name() == u"byte") {
            bool ok = false;
            const uint code = reader.attributes().value(QStringLiteral("value")).mid(1).toUInt(&ok, 16);
            if (ok)
                text += QChar(code);
        }
    }
    return text;
}

// The other way round: control characters other than tab and line feed go out as <byte> elements.
void writeText(QXmlStreamWriter& writer, const QString& element, const QString& text) {
    writer.writeStartElement(element);
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (text[i].unicode() >= 0x20 || text[i] == u'\n' || text[i] == u'\t'))
            continue;
        writer.writeCharacters(text.mid(from, i - from));
        if (i < text.size()) {
            writer.writeEmptyElement(QStringLiteral("byte"));
            writer.writeAttribute(QStringLiteral("value"), QStringLiteral("x%1").arg(text[i].unicode(), 0, 16));
        }
        from = i + 1;
    }
    writer.writeEndElement();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: aulora-pseudo-translate IN.ts OUT.ts\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "aulora-pseudo-translate: cannot open %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    QString source;
    bool numerus = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"TS") {
            writer.writeStartElement(QStringLiteral("TS"));
            writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
            writer.writeAttribute(QStringLiteral("language"), QStringLiteral("en_XA"));
        } else if (reader.isStartElement() && reader.name() == u"message") {
            numerus = reader.attributes().value(QStringLiteral("numerus")) == u"yes";
            writer.writeStartElement(QStringLiteral("message"));
            writer.writeAttributes(reader.attributes());
        } else if (reader.isStartElement() && reader.name() == u"source") {
            source = readSource(reader);
            writeText(writer, QStringLiteral("source"), source);
        } else if (reader.isStartElement() && reader.name() == u"translation") {
            reader.skipCurrentElement();
            if (numerus) {
                // A text with a count (%n) has one form per plural form of the language: English has two.
                writer.writeStartElement(QStringLiteral("translation"));
                for (int form = 0; form < 2; ++form)
                    writeText(writer, QStringLiteral("numerusform"), pseudo(source));
                writer.writeEndElement();
            } else {
                writeText(writer, QStringLiteral("translation"), pseudo(source));
            }
        } else if (reader.isStartElement()) {
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
        } else if (reader.isEndElement()) {
            writer.writeEndElement();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            writer.writeCharacters(reader.text().toString());
        } else if (reader.isStartDocument()) {
            writer.writeStartDocument();
            writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
        }
    }
    writer.writeEndDocument();
    if (reader.hasError()) {
        std::fprintf(stderr, "aulora-pseudo-translate: %s\n", qPrintable(reader.errorString()));
        return 1;
    }
    return 0;
}
