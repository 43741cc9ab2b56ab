/*
 * Checks the RTF written for the public chat page. One test looks at the bytes: header, font and
 * colour tables, Unicode escapes, brace and backslash escapes and embedded PNG smileys. The other
 * saves the chat, has LibreOffice convert it back to text and compares the words. The fixture
 * fills page 0 with three lines and page 42 with one private line that neither test expects in the
 * output.
 */
#include "FakeChatHost.h"

#include "chat/RtfWriter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;

namespace {

// Object replacement characters stand for inline images in a QTextDocument's plain text. Dropping
// them and splitting on any whitespace run lets the converted file and the page compare word by
// word despite line-break differences.
QStringList words(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    return text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

struct RtfFixture : ::testing::Test {
    RtfFixture() : chat(host, settings) {
        host.showPage = [this](int kind, std::int32_t id) { chat.showChatPage(kind, id); };
        chat.pages().addChatLine(0, "Teacher (Moderator)", false, false, kColorOwnLine,
                                 QString::fromUtf8("Grüße aus Köln :-) {braces} back\\slash"));
        chat.pages().addChatLine(0, "Ana", false, false, kColorOtherLine,
                                 QString::fromUtf8("日本語 and 😀 :-):-)\r\nsecond line"));
        chat.pages().addChatLine(0, "", true, false, kColorSystem, "Ana left the room");
        chat.pages().addChatLine(42, "Ana", false, false, kColorOtherLine, "private, not saved");
    }

    FakeChatHost host;
    protocol::Settings settings;
    TChat chat;
};

} // namespace

TEST_F(RtfFixture, WritesRunsEscapesAndPngPictures) {
    const QByteArray rtf = documentToRtf(*chat.pages().findPage(0));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}"));
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255;")); // the own-line blue
    EXPECT_TRUE(rtf.contains("Gr\\u252?\\u223?e"));
    // U+1F600 is the pair 0xD83D 0xDE00; read as signed 16-bit numbers these are 55357-65536 =
    // -10179 and 56832-65536 = -8704.
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?")); // a surrogate pair as two signed escapes
    EXPECT_TRUE(rtf.contains("\\{braces\\} back\\\\slash"));
    // One smiley on the first line and two on the second give three pictures.
    EXPECT_EQ(rtf.count("{\\pict\\pngblip"), 3);
    EXPECT_TRUE(rtf.contains("\\picw38\\pich38\\picwgoal285\\pichgoal285"));
    EXPECT_TRUE(rtf.contains("89504e470d0a1a0a")); // PNG signature
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF stays 7-bit";
}

TEST_F(RtfFixture, SavedChatConvertsToTheSameWords) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("chat.rtf");
    ASSERT_TRUE(chat.saveChat(path));

    QProcess p;
    // A profile of its own: two conversions sharing one profile at once fail silently.
    p.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(), "--headless",
                      "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(180000)) << "soffice did not finish";
    QFile txt(dir.filePath("chat.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    QString converted = QString::fromUtf8(txt.readAll());
    // A leading byte order mark would otherwise be glued to the first word.
    if (converted.startsWith(QChar(0xFEFF)))
        converted.remove(0, 1);
    EXPECT_EQ(words(converted), words(chat.pages().findPage(0)->toPlainText()));
}
