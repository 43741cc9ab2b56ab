/*
 * Holds the table of emoticon texts with their picture indices and cuts chat text into plain and
 * picture pieces. splitEmoticons walks the text left to right. At each position it takes the first
 * table text that starts there as a picture piece, and otherwise gathers the character into the
 * pending plain text. canStart is a cheap test of the first character before the full comparisons.
 * emoticonTexts and smileyMenuTexts only read texts out for one picture or for the menu.
 */
#include "chat/Emoticons.h"

#include <array>
#include <utility>

namespace chat {
namespace {

// Index is the picture index, shared by every spelling of the same face.
struct EmoticonText {
    const char16_t* text;
    int index;
};

// No text is a prefix of another, so at most one can start at any position.
constexpr std::array<EmoticonText, 24> kTexts = {{
    {u":@", 0},   {u":-@", 0},   {u"8-)", 1},  {u":,(", 2},  {u":,-(", 2}, {u"(blush)", 3}, {u":-&", 4},   {u":(", 5},
    {u":-(", 5},  {u"O :-)", 6}, {u":*", 7},   {u":D", 8},   {u":-D", 8},  {u"LOL", 8},     {u":-$", 9},   {u":-x", 10},
    {u":-X", 10}, {u":)", 11},   {u":-)", 11}, {u":-o", 12}, {u":-p", 13}, {u":-/", 14},    {u":-\\", 14}, {u";-)", 15},
}};

bool canStart(QChar c) {
    for (const auto& e : kTexts)
        if (e.text[0] == c.unicode())
            return true;
    return false;
}

// The emoticon starting at pos, if any.
const EmoticonText* matchAt(const QString& text, qsizetype pos) {
    if (!canStart(text[pos]))
        return nullptr;
    // startsWith on the remaining view never reads past the end of the text.
    const QStringView rest = QStringView(text).sliced(pos);
    for (const auto& e : kTexts)
        if (rest.startsWith(QStringView(e.text)))
            return &e;
    return nullptr;
}

} // namespace

// Texts come in table order; an index with no entry gives an empty list.
QStringList emoticonTexts(int index) {
    QStringList out;
    for (const auto& e : kTexts)
        if (e.index == index)
            out << QString::fromUtf16(e.text);
    return out;
}

// One text per picture in index order, built once on first call.
const QStringList& smileyMenuTexts() {
    static const QStringList texts = {
        QStringLiteral(":-@"), QStringLiteral("8-)"), QStringLiteral(":,("),   QStringLiteral("(blush)"),
        QStringLiteral(":-&"), QStringLiteral(":-("), QStringLiteral("O :-)"), QStringLiteral(":*"),
        QStringLiteral("LOL"), QStringLiteral(":-$"), QStringLiteral(":-x"),   QStringLiteral(":-)"),
        QStringLiteral(":-o"), QStringLiteral(":-p"), QStringLiteral(":-\\"),  QStringLiteral(";-)")};
    return texts;
}

// Example: "hi :-)" gives {"hi ", -1}, {":-)", 11}. h, i and space cannot start a table text; at
// ':' the table entry ":-)" matches.
std::vector<ChatPiece> splitEmoticons(const QString& text) {
    std::vector<ChatPiece> pieces;
    QString pending;
    for (qsizetype i = 0; i < text.size();) {
        if (const EmoticonText* e = matchAt(text, i)) {
            // Pending plain text is flushed first, so the pieces keep the text's order.
            if (!pending.isEmpty())
                pieces.push_back({std::exchange(pending, {}), -1});
            const QString matched = QString::fromUtf16(e->text);
            pieces.push_back({matched, e->index});
            // Skips the whole matched text, so no match can start inside it.
            i += matched.size();
        } else {
            pending += text[i++];
        }
    }
    if (!pending.isEmpty())
        pieces.push_back({pending, -1});
    return pieces;
}

} // namespace chat
