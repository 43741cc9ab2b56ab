#pragma once
// SIGTERM and SIGINT as an event of the main thread, so a program ends through its normal path (settings saved,
// the session left) instead of being cut off.

#include <QObject>

#include <functional>

namespace platform {

/// Calls onSignal on context's thread each time SIGTERM or SIGINT arrives. Once per program.
void onTerminationSignal(QObject* context, std::function<void()> onSignal);

} // namespace platform
