/*
 * Picks the first program from a fixed list that QStandardPaths finds on the PATH, in list order,
 * and starts it detached with the arguments listed for it.
 */
#include "platform/VolumeControl.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

struct Candidate {
    const char* program;
    QStringList arguments;
};

} // namespace

std::optional<VolumeControlProgram> findVolumeControl() {
    // The sound server's own mixer first: it shows every stream, this program's players included.
    const Candidate candidates[] = {
        {"pavucontrol", {}},
        {"pavucontrol-qt", {}},
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"kcmshell6", {QStringLiteral("kcm_pulseaudio")}},
        {"kcmshell5", {QStringLiteral("kcm_pulseaudio")}},
        {"mate-volume-control", {}},
    };
    for (const Candidate& c : candidates) {
        // findExecutable returns an empty string for a program that is not found, so the loop
        // moves on to the next candidate.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (!path.isEmpty())
            return VolumeControlProgram{path, c.arguments};
    }
    return std::nullopt;
}

bool openVolumeControl() {
    const auto program = findVolumeControl();
    // When nothing is found the optional is empty and the expression is false before startDetached
    // is tried.
    return program && QProcess::startDetached(program->path, program->arguments);
}

} // namespace platform
