#pragma once
// The emoticon texts of chat lines and the recogniser that cuts a line into plain text and pictures.

#include <QString>
#include <QStringList>

#include <vector>

namespace chat {

/// Number of emoticon pictures; picture indices run from 0 to kEmoticonCount - 1.
inline constexpr int kEmoticonCount = 16;
/// Logical size of one picture in pixels (square).
inline constexpr int kEmoticonSize = 19;

/// One piece of a recognised line: either plain text (emoticon < 0) or one picture.
struct ChatPiece {
    QString text;      ///< the plain text, or the emoticon text the picture stands for
    int emoticon = -1; ///< picture index, or -1 for plain text

    bool operator==(const ChatPiece&) const = default;
};

/// Every text that stands for picture index (":)" and ":-)" for 11, ...). Empty for an index out of range.
QStringList emoticonTexts(int index);

/// The text the "Insert smilies" menu offers for each picture, in picture order.
const QStringList& smileyMenuTexts();

/// Cuts a text into plain pieces and pictures. An emoticon is recognised only when its characters are
/// contiguous and case matches; a character that cannot continue a partial match ends it, and matching
/// starts again right after that partial match's first character, so "NO :(" still ends with a picture.
/// Adjacent plain characters are merged into one piece; no piece is empty.
std::vector<ChatPiece> splitEmoticons(const QString& text);

} // namespace chat
