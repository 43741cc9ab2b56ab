/*
 * Makes the executable path absolute before handing it to the platform's shell registration, with
 * the user's data and configuration folders as the targets.
 */
#include "protocol/DesktopRegistration.h"

#include "platform/ShellIntegration.h"

#include <QFileInfo>

namespace protocol {

bool registerProgram(const QString& executablePath) {
    platform::ShellRegistration reg;
    reg.executablePath = QFileInfo(executablePath).absoluteFilePath();
    return platform::registerShellTypes(reg, platform::userDataHome(), platform::userConfigHome());
}

} // namespace protocol
