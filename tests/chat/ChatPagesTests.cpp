/*
 * Tests the chat page store: addChatLine writes a bold label line and a message line into one text
 * document per key, font size and timing settings restyle those documents, and emoticon texts
 * become inline images. The fixture pins the clock to 14:05, so any time text is predictable. The
 * runs helper flattens a document into formatted fragments, so each test can check text and
 * character format together.
 */
#include "chat/ChatPages.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <gtest/gtest.h>

using namespace chat;

namespace {

struct TextRun {
    QString text;
    QTextCharFormat format;
};

// Walks every block and every fragment in document order. A label line and its message line
// therefore yield separate runs, and an inline picture yields a run of object-replacement
// characters.
std::vector<TextRun> runs(const QTextDocument& doc) {
    std::vector<TextRun> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

struct PagesFixture : ::testing::Test {
    PagesFixture() {
        // Fixed so the time text is always [14:05], whatever the real time.
        pages.setClock([] { return QTime(14, 5); });
    }
    TChatPages pages;
};

} // namespace

TEST_F(PagesFixture, TimeTextOnlyWithTimingAndWithTime) {
    struct Case {
        bool timing, withTime, system;
        const char* label;
        const char* expected;
    };
    // Time text appears only when both timing and withTime are set. A system line puts label, time
    // and ": " on one line, while other lines put the message on its own line under the label. An
    // empty system label still keeps the time, giving " [14:05] : hello".
    const Case cases[] = {
        {true, true, false, "Ana", "Ana [14:05] \nhello\n"}, {false, true, false, "Ana", "Ana\nhello\n"},
        {true, false, false, "Ana", "Ana\nhello\n"},         {true, true, true, "Server", "Server [14:05] : hello\n"},
        {true, true, true, "", " [14:05] : hello\n"},        {false, true, true, "", ": hello\n"},
    };
    for (const Case& c : cases) {
        pages.setShowTiming(c.timing);
        // The same page is emptied between cases, so each expected string holds just one line.
        pages.clearChatLocal();
        const QTextDocument* doc =
            pages.addChatLine(0, QString::fromUtf8(c.label), c.system, c.withTime, kColorOtherLine, "hello");
        EXPECT_EQ(doc->toPlainText().toStdString(), c.expected) << c.label << c.timing << c.withTime;
    }
}

TEST_F(PagesFixture, LabelLineIsBoldAndSmallTextTakesTheColour) {
    pages.setFontSize(12);
    const QTextDocument* doc = pages.addChatLine(0, "Ana", false, true, kColorOwnLine, "two\r\nlines");
    const auto r = runs(*doc);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, "Ana");
    EXPECT_EQ(r[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r[0].format.fontPointSize(), 8); // min(8, 12)
    EXPECT_EQ(r[0].format.foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(r[1].text, "two");
    EXPECT_EQ(r[2].text, "lines"); // a CR LF in the text starts a new line
    EXPECT_EQ(r[1].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(r[1].format.fontPointSize(), 12);
    EXPECT_EQ(r[1].format.foreground().color(), QColor(0, 0, 255)); // 0x00FF0000 is blue

    // A system line given the own-line colour shows that the colour argument does not apply to
    // system text, which still takes the full font size.
    const auto sys = runs(*pages.addChatLine(0, "", true, false, kColorOwnLine, "x"));
    EXPECT_EQ(sys.back().format.foreground().color(), QColor(0x80, 0x80, 0x80)); // system lines are always grey
    EXPECT_EQ(sys.back().format.fontPointSize(), 12);
}

TEST_F(PagesFixture, FontSizeRestylesEveryPageKeepingLabelsSmall) {
    pages.addChatLine(0, "Ana", false, false, kColorOtherLine, "hi");
    pages.addChatLine(42, "Bob", false, false, kColorOtherLine, "yo");
    // The sizes sit on both sides of 8. At 14, labels stay 8 and text is 14; at 7, both become 7.
    for (int size : {14, 7}) {
        pages.setFontSize(size);
        for (std::int32_t key : {0, 42}) {
            const auto r = runs(*pages.findPage(key));
            EXPECT_EQ(r[0].format.fontPointSize(), std::min(8, size));
            EXPECT_EQ(r[1].format.fontPointSize(), size);
        }
    }
}

TEST_F(PagesFixture, EmoticonsBecomeInlinePictures) {
    const QTextDocument* doc = pages.addChatLine(0, "Ana", false, false, kColorOtherLine, "hi :-) :-):-)");
    std::vector<QTextImageFormat> images;
    // Counts one picture per character of an image run, so neighbouring smileys that share a
    // fragment are still counted separately.
    for (const TextRun& r : runs(*doc))
        if (r.format.isImageFormat())
            for (int i = 0; i < r.text.size(); ++i)
                images.push_back(r.format.toImageFormat());
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].name(), "emoticon:11");
    EXPECT_EQ(images[0].width(), 19);
    EXPECT_EQ(images[0].toolTip(), ":-)");
    // The picture is registered as a document resource under the same name the image format uses,
    // and is 19 by 19 in device-independent pixels.
    const QImage img = doc->resource(QTextDocument::ImageResource, QUrl("emoticon:11")).value<QImage>();
    EXPECT_EQ(img.deviceIndependentSize(), QSizeF(19, 19));
    EXPECT_TRUE(doc->toPlainText().startsWith("Ana\nhi \uFFFC"));
}

TEST_F(PagesFixture, PagesAreCreatedOnceAndClearingKeepsThem) {
    // pageCreated fires once per new key, so the second line for key 42 reuses its page.
    QSignalSpy created(&pages, &TChatPages::pageCreated);
    pages.addChatLine(0, "a", false, false, 0, "1");
    pages.addChatLine(42, "b", false, false, 0, "2");
    pages.addChatLine(42, "b", false, false, 0, "3");
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(pages.pageKeys(), (QList<std::int32_t>{0, 42}));
    pages.clearChatLocal();
    EXPECT_EQ(pages.pageKeys().size(), 2);
    EXPECT_TRUE(pages.findPage(0)->isEmpty());
    EXPECT_TRUE(pages.findPage(42)->isEmpty());
    // After the clear, a fresh emoticon line on the emptied page can still find its picture as a
    // document resource.
    pages.addChatLine(0, "a", false, false, 0, ":-)"); // pictures still show after a clear
    EXPECT_FALSE(pages.findPage(0)->resource(QTextDocument::ImageResource, QUrl("emoticon:11")).isNull());
}
