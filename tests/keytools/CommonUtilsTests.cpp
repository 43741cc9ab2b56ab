/*
 * Tests the keytools text and file helpers against fixed inputs and their expected outputs. The
 * helpers split and join delimited fields with quoting, wrap text at a width, save a file while
 * keeping the previous copy, turn colour values into names or hex text and back, and tell bare
 * file names from paths. Each test stands alone, and only SaveWithBackup touches the disk, in a
 * temporary folder that is removed when the test ends.
 */
#include "keytools/CommonUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keytools;

TEST(SplitDelimited, Table) {
    struct Case {
        QString text;
        QStringList fields;
    };
    // An empty input gives no fields at all, while "a," gives two, so a trailing empty field
    // exists only when a delimiter came before it.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b\tc", {"a", "b", "c"}}, // blanks and controls separate too
        {"  a , b ", {"a", "b"}},
        {"\"x, y\",z", {"x, y", "z"}},                 // quotes hold commas and blanks
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}}, // doubled quote stands for one
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}}, // trailing delimiter adds an empty field
        {"", {}},
        {"\"open", {"open"}}, // unclosed quote runs to the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitDelimited(c.text), c.fields) << c.text.toStdString();
}

TEST(JoinDelimited, QuotesWithBlanksForNotes) {
    // With a blank as the quote character, a field holding a blank is wrapped in blanks and its
    // inner blank is doubled, so "two words" becomes " two  words ".
    EXPECT_EQ(joinDelimited({"two words", "plain"}, u',', u' '), " two  words ,plain");
    EXPECT_EQ(joinDelimited({"a,b", "c"}), "\"a,b\",c");
    EXPECT_EQ(joinDelimited({"say \"x\""}), "\"say \"\"x\"\"\"");
    // Joining and then splitting gives back the same list, comma and blank inside fields included.
    EXPECT_EQ(splitDelimited(joinDelimited({"x, y", "z q", "w"})), (QStringList{"x, y", "z q", "w"}));
}

TEST(WrapText, BreaksAtBlanks) {
    EXPECT_EQ(wrapText("one two three", 7), (QStringList{"one two", "three"}));
    // A word longer than the width is cut at the width, so ten letters at width 4 give pieces of
    // 4, 4 and 2.
    EXPECT_EQ(wrapText("abcdefghij", 4), (QStringList{"abcd", "efgh", "ij"}));
    EXPECT_EQ(wrapText("short", 10), QStringList{"short"});
}

TEST(SaveWithBackup, MovesTheOldFileFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.rtf");
    ASSERT_TRUE(saveWithBackup(path, {"first"}));
    // The second save leaves the first content in the same name with .bak in place of .rtf, and
    // the new file has every line ending in CR LF.
    ASSERT_TRUE(saveWithBackup(path, {"second", "line"}));
    QFile now(path), bak(dir.filePath("notes.bak"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "second\r\nline\r\n");
    EXPECT_EQ(bak.readAll(), "first\r\n");
}

TEST(ColorText, NamesAndHex) {
    EXPECT_EQ(colorToText(0x000000), "clBlack");
    EXPECT_EQ(colorToText(0x00FFFF), "clYellow");
    EXPECT_EQ(colorToText(0x123456), "$00123456");
    std::uint32_t c = 7;
    EXPECT_TRUE(textToColor("clRed", c));
    EXPECT_EQ(c, 0x0000FFu);
    EXPECT_TRUE(textToColor("$00ABCDEF", c));
    EXPECT_EQ(c, 0xABCDEFu);
    // A failed parse leaves the output untouched, so c still holds the last value it parsed.
    EXPECT_FALSE(textToColor("blue-ish", c));
    EXPECT_EQ(c, 0xABCDEFu);
}

TEST(PlainFileName, OnlyBareNamesPass) {
    for (const char* good : {"welcome.txt", "a b.pdf", ".hidden"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(good))) << good;
    // Two dots in a row fail even inside a name, as in "x..y".
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd", "x..y"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(isPlainFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}
