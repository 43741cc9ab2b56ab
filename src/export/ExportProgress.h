#pragma once
// How an export's progress reads, on the command line's bar and in the player window's dialog alike (in the
// language of the program's translation, English without one). QtCore only.

#include <QString>

namespace exporting {

/// "0:12:05 exported, 18.3x real time, 0:01:02 left": where the video is; the speed and the time left once the export
/// has run for half a second and made some progress.
QString progressSummary(double fraction, double seconds, double elapsedSeconds);

} // namespace exporting
