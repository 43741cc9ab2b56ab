#pragma once
// Boards as files: the names they are saved under, the format an extension asks for, and the export of a board
// for the presentation library ("Store current whiteboard to library"). QtGui only.

#include "protocol/TDM.h"

#include <QString>

#include <optional>

namespace whiteboard {

class TBoardModel;

/// A board's title as a file name: every "." becomes "_", and so does every path separator (titles come from
/// other participants).
QString boardFileBaseName(const QString& title);
/// The format a file name's extension asks for: 0 Windows bitmap (".bmp"), 1 JPEG (".jpg", ".jpeg"), 2 PNG
/// (".png"); nullopt for any other.
std::optional<int> boardFileFormat(const QString& fileName);

/// The library group stored boards go into.
inline const QString kStoredBoardsGroup = QStringLiteral("Stored Whiteboard Images");

/// Writes the board as "Slide_1.jpg" (JPEG quality 100, replacing an old one) and its index file, named `name` +
/// ".jpg", into `folder`, and names the upload "wbrd" + user + "_r" + room + "_tc" + tick count. nullopt when a
/// file could not be written.
std::optional<protocol::PresentationUpload> exportForLibrary(const TBoardModel& board, const QString& folder,
                                                             const QString& name, int ownUserId, int room,
                                                             qint64 tickCount);

} // namespace whiteboard
