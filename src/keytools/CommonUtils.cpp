/*
 * Helpers for settings text: splitting and joining delimited lists with quoting, breaking text
 * into lines, writing a line file after moving the old one to a ".bak" name, checking bare file
 * names, and converting colours between 32-bit values and either a name or "$" hex text. The
 * functions share no state; both colour converters search the same name table in order.
 */
#include "keytools/CommonUtils.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace keytools {
namespace {

// Codes 1 to 32 count as blanks. NUL is left out, so skipBlanks stops at it and splitDelimited
// ends there.
bool isBlankOrControl(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

struct NamedColor {
    const char* name;
    std::uint32_t value;
};

// Standard colour names, 0x00BBGGRR.
constexpr std::array<NamedColor, 20> kNamedColors = {{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

} // namespace

// Example: a, "b""c" , gives three fields: a, b"c and an empty one. The doubled quote becomes one,
// the blanks around each delimiter are skipped, and a delimiter that is the last character adds
// the empty field. An unquoted field also ends at a blank, so a b gives two fields.
QStringList splitDelimited(const QString& text, QChar delimiter, QChar quote) {
    QStringList out;
    const int n = static_cast<int>(text.size());
    int i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlankOrControl(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n && text[i] != QChar(0)) {
        QString field;
        if (text[i] == quote) {
            ++i;
            // A quote that is never closed runs the field to the end of the text.
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            const int start = i;
            while (i < n && text[i].unicode() > u' ' && text[i] != delimiter)
                ++i;
            field = text.mid(start, i - start);
        }
        out << field;
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            if (i + 1 >= n)
                out << QString();
            do
                ++i;
            while (i < n && isBlankOrControl(text[i]));
        }
    }
    return out;
}

QString joinDelimited(const QStringList& values, QChar delimiter, QChar quote) {
    QStringList parts;
    for (const QString& v : values) {
        bool needsQuote = false;
        for (QChar c : v)
            needsQuote = needsQuote || c.unicode() <= u' ' || c == delimiter || c == quote;
        if (!needsQuote) {
            parts << v;
            continue;
        }
        QString doubled = v;
        doubled.replace(quote, QString(2, quote));
        parts << quote + doubled + quote;
    }
    return parts.join(delimiter);
}

// Example with maxChars 4: "ab cd ef" is cut at the blank at index 2 to give "ab". The rest is
// trimmed to "cd ef" and cut again to "cd" and "ef". With no blank after index 0 the line is cut
// hard at maxChars. A maxChars below 1 returns the text whole.
QStringList wrapText(const QString& text, int maxChars) {
    QStringList lines;
    if (maxChars < 1)
        return {text};
    QString rest = text;
    while (rest.size() > maxChars) {
        int cut = static_cast<int>(rest.lastIndexOf(u' ', maxChars));
        if (cut <= 0)
            cut = maxChars;
        lines << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    lines << rest;
    return lines;
}

bool saveWithBackup(const QString& path, const QStringList& lines) {
    if (QFileInfo::exists(path)) {
        // completeBaseName drops only the last suffix, so dir/a.b.txt is backed up to dir/a.b.bak.
        const QString bak = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".bak");
        QFile::remove(bak);
        QFile::rename(path, bak);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray data;
    for (const QString& l : lines)
        data += l.toUtf8() + "\r\n";
    // The last line also gets CR LF; true only when every byte was written.
    return f.write(data) == data.size();
}

// Any "..", even inside a name such as a..b, rejects the name.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral("..")) &&
           !name.contains(QChar(0)) && name != u".";
}

QString colorToText(std::uint32_t color) {
    for (const auto& c : kNamedColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    // Without a named match, 0x123456 for example becomes $00123456, with upper-case hex digits.
    return QStringLiteral("$%1").arg(color, 8, 16, QChar(u'0')).toUpper();
}

bool textToColor(const QString& text, std::uint32_t& color) {
    const QString t = text.trimmed();
    if (t.startsWith(u'$')) {
        bool ok = false;
        // Accepts hex of any length that fits 32 bits, so "$ff" gives 0xFF. A non-hex digit or a
        // larger value fails and leaves color unchanged.
        const uint v = t.mid(1).toUInt(&ok, 16);
        if (ok)
            color = v;
        return ok;
    }
    for (const auto& c : kNamedColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    return false;
}

} // namespace keytools
