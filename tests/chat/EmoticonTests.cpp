/*
 * Tests splitEmoticons, which cuts a string into text pieces and picture pieces that carry a table
 * index, and emoticonPicture, which draws each table picture. The cases fix the matching rules and
 * check that every table text and menu text maps back to its own index. They also check that each
 * picture has the expected size, transparency and unique pixels.
 */
#include "chat/EmoticonPictures.h"
#include "chat/Emoticons.h"

#include <gtest/gtest.h>

#include <set>

using chat::ChatPiece;

namespace {

// Index -1 marks plain text; a piece with index 0 or above is a picture.
ChatPiece txt(const char* s) {
    return {QString::fromUtf8(s), -1};
}
ChatPiece pic(const char* s, int index) {
    return {QString::fromUtf8(s), index};
}

// Renders pieces as [text] or <index>, so a failing case prints readably. Picture texts are left
// out, because the index is what these cases compare.
std::string describe(const std::vector<ChatPiece>& pieces) {
    std::string out;
    for (const auto& p : pieces)
        out += p.emoticon < 0 ? "[" + p.text.toStdString() + "]" : "<" + std::to_string(p.emoticon) + ">";
    return out;
}

} // namespace

TEST(Emoticons, RecognisesContiguousTextsOnly) {
    struct Case {
        const char* input;
        std::vector<ChatPiece> expected;
    };
    // Matches must be contiguous and case-sensitive. The longer text wins at a position, so "O
    // :-)" is one picture. When a longer candidate fails, shorter texts can still match, as "NO
    // :(" and "O :-(" show.
    const std::vector<Case> cases = {
        {"", {}},
        {"hello", {txt("hello")}},
        {"hi :-) there", {txt("hi "), pic(":-)", 11), txt(" there")}},
        {":- )", {txt(":- )")}},               // a blank breaks the match
        {"x:-)", {txt("x"), pic(":-)", 11)}},  // text before the picture stays
        {"O :-)", {pic("O :-)", 6)}},          // the angel, not O + blank + smile
        {"NO :(", {txt("NO "), pic(":(", 5)}}, // a failed "O :" still lets ":(" match
        {"O :-(", {txt("O "), pic(":-(", 5)}},
        {"::-)", {txt(":"), pic(":-)", 11)}},
        {":-:-)", {txt(":-"), pic(":-)", 11)}},
        {":-))", {pic(":-)", 11), txt(")")}},
        {"LOL:D", {pic("LOL", 8), pic(":D", 8)}},
        {":,(:,-(", {pic(":,(", 2), pic(":,-(", 2)}},
        {"(blush", {txt("(blush")}},
        {"a(blush)b", {txt("a"), pic("(blush)", 3), txt("b")}},
        {"lol :-P :d", {txt("lol :-P :d")}}, // case matters; these are not in the table
        {":-X and :-x", {pic(":-X", 10), txt(" and "), pic(":-x", 10)}},
        {"8-) ;-)", {pic("8-)", 1), txt(" "), pic(";-)", 15)}},
        {"a:-\\b", {txt("a"), pic(":-\\", 14), txt("b")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(chat::splitEmoticons(QString::fromUtf8(c.input))), describe(c.expected)) << c.input;
    // Compares a whole piece, text included, since describe drops the text of pictures.
    EXPECT_EQ(chat::splitEmoticons(QStringLiteral("hi :-) there"))[1], pic(":-)", 11));
}

TEST(Emoticons, EveryTableTextAndMenuTextGivesItsPicture) {
    int texts = 0;
    for (int i = 0; i < chat::kEmoticonCount; ++i) {
        for (const QString& t : chat::emoticonTexts(i)) {
            EXPECT_EQ(chat::splitEmoticons(t), (std::vector<ChatPiece>{{t, i}})) << t.toStdString();
            ++texts;
        }
        const QString menu = chat::smileyMenuTexts().at(i);
        EXPECT_EQ(chat::splitEmoticons(menu), (std::vector<ChatPiece>{{menu, i}})) << menu.toStdString();
    }
    // The table holds 24 texts across its entries, and emoticonTexts gives an empty list for index
    // 16.
    EXPECT_EQ(texts, 24);
    EXPECT_EQ(chat::smileyMenuTexts().size(), chat::kEmoticonCount);
    EXPECT_TRUE(chat::emoticonTexts(16).isEmpty());
}

TEST(Emoticons, PicturesAreDistinctAndSizedForTheRatio) {
    std::set<QByteArray> seen;
    for (int i = 0; i < chat::kEmoticonCount; ++i) {
        const QImage one = chat::emoticonPicture(i, 1.0);
        const QImage two = chat::emoticonPicture(i, 2.0);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.size(), QSize(19, 19));
        EXPECT_EQ(two.size(), QSize(38, 38));
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(19, 19));
        // At ratio 2, pixel (19,19) is the centre of the face and (0,0) is a corner.
        EXPECT_EQ(qAlpha(two.pixel(19, 19)), 255) << "face centre is opaque, picture " << i;
        EXPECT_EQ(qAlpha(two.pixel(0, 0)), 0) << "corners stay transparent, picture " << i;
        // Keying the set by raw pixel bytes makes identical pictures collapse into one, so the
        // size check below shows every picture differs.
        seen.insert(QByteArray(reinterpret_cast<const char*>(two.constBits()), two.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), std::size_t(chat::kEmoticonCount));
    // Indices -1 and 16 give a null image.
    EXPECT_TRUE(chat::emoticonPicture(-1).isNull());
    EXPECT_TRUE(chat::emoticonPicture(16).isNull());
}
