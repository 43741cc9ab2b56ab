#pragma once
// OLE Automation dates: days since 1899-12-30 00:00 in local time, the fraction being the time of day.

#include <chrono>

namespace wire {

using Clock = std::chrono::system_clock;

double toOleDate(Clock::time_point t);
Clock::time_point fromOleDate(double oleDate);
/// The current local time as an OLE date.
inline double oleNow() {
    return toOleDate(Clock::now());
}

} // namespace wire
