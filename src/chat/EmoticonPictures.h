#pragma once
// The 16 emoticon pictures, drawn in code so they stay crisp at any device pixel ratio.

#include <QImage>

namespace chat {

/// The picture of one emoticon, kEmoticonSize logical pixels square, drawn for the given device pixel ratio
/// (the image carries that ratio). A null image for an index out of range.
QImage emoticonPicture(int index, qreal devicePixelRatio = 1.0);

} // namespace chat
