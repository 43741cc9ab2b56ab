#pragma once
// The clip-art library without its window: the root folder, its groups (sub-folders) and pictures, and where an
// inserted picture goes on the board. QtGui only.

#include <QPoint>
#include <QStringList>

namespace whiteboard {

class TPaintObject;

/// The folder the library shows: the configured one when it exists, else the installation's "ClipArt" folder.
QString clipArtRoot(const QString& configured, const QString& programFolder);
/// The groups of a root: its sub-folders, by name.
QStringList clipArtGroups(const QString& root);
/// The picture files of a group, by name, with their paths.
QStringList clipArtPictures(const QString& root, const QString& group);

/// Where a picture inserted at its natural size goes, in the board view's pixels (scale sx): right of the selected
/// object, or below it at the left edge when that would pass the board's width less 30 units; (0, 0) without a
/// selection.
QPoint clipArtPlacement(const TPaintObject* selected, int designWidth, double sx);

} // namespace whiteboard
