#pragma once
// Small helpers shared by every subsystem: delimited text, wrapping, saving with a backup copy, colour texts.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace keytools {

/// Splits delimited text: blanks and control characters separate fields as the delimiter does, a field may be
/// enclosed in the quote character (a doubled quote inside stands for one), and a trailing delimiter adds an
/// empty field.
QStringList splitDelimited(const QString& text, QChar delimiter = u',', QChar quote = u'"');

/// Joins values with the delimiter; a value holding a blank, the delimiter, the quote or a control character
/// is enclosed in the quote character with every quote character inside doubled.
QString joinDelimited(const QStringList& values, QChar delimiter = u',', QChar quote = u'"');

/// Breaks a long text into lines of at most maxChars characters, at blanks where possible.
QStringList wrapText(const QString& text, int maxChars);

/// Writes the lines (each ended by CR LF) to path. An existing file is first moved to the same name with the
/// extension ".bak" (an older ".bak" is deleted). A failure while writing leaves the moved copy.
bool saveWithBackup(const QString& path, const QStringList& lines);

/// True for a bare file name: not empty, no folder separator, no "..", no NUL. Names that come from outside
/// must pass this before a file of that name is written.
bool isPlainFileName(const QString& name);

/// Colours as stored in the settings: a standard colour name ("clBlack") or "$" + eight hex digits 00BBGGRR.
QString colorToText(std::uint32_t color);
/// Reads either form; returns false (and leaves color alone) for anything else.
bool textToColor(const QString& text, std::uint32_t& color);

} // namespace keytools
