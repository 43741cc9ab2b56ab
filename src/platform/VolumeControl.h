#pragma once
// The sound server's own volume control (the mixer program of the desktop), opened from the speaker icon.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct VolumeControlProgram {
    QString path;
    QStringList arguments;
};

/// The first volume control installed on this system: pavucontrol, its Qt twin, or a desktop's sound settings.
/// nullopt when none is found on the PATH.
std::optional<VolumeControlProgram> findVolumeControl();
/// Starts it detached from this program; false when there is none or it cannot be started.
bool openVolumeControl();

} // namespace platform
