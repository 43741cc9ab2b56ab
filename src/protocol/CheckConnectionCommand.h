#pragma once
// `aulora --check-connection [HOST[:PORT] | JOIN-LINK]`: the connection check without windows, for scripts and
// help-desk instructions.

#include "protocol/ConnectionCheck.h"

class QTextStream;

namespace protocol {

class SettingsStore;

/// Checks the server the argument names (see checkTargetFromArgument) with the proxy of the stored settings and
/// prints one line per attempt, in the table's order and each as soon as it and the lines above it have ended,
/// then a line starting with "Recommended:". Returns the exit code: 0 when some route reaches a room server of
/// our version, 1 when none does. Main thread of a QCoreApplication; runs a local event loop meanwhile.
int runCheckConnectionCommand(const QString& argument, SettingsStore& store, QTextStream& out,
                              CheckTimeouts timeouts = {});

} // namespace protocol
