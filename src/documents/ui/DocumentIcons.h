#pragma once
// The pictures of the document windows: one per item type of the libraries (by the image index the extension
// gives, documents::imageForExtension) and the commands of their tool bars. Drawn, so they stay sharp at every
// scale. Main thread only.

#include <QIcon>

namespace documents::ui {

/// A sheet with its type's colour and label; 16 logical pixels.
QIcon itemIcon(int image);

enum class TCommandIcon { Reload, Launch, Upload, Delete, Download, Close, Open, Next, Previous };
/// 20 logical pixels.
QIcon commandIcon(TCommandIcon icon);

} // namespace documents::ui
