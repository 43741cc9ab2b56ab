#include "wire/OleDate.h"

#include <cmath>
#include <ctime>

namespace wire {
namespace {

// 1899-12-30 is 25569 days before the Unix epoch.
constexpr double kEpochOffsetDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// Seconds to add to a UTC instant to get local wall-clock time at that instant.
long localOffsetSeconds(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

} // namespace

double toOleDate(Clock::time_point t) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(std::floor(us / 1e6));
    const double localSeconds = us / 1e6 + static_cast<double>(localOffsetSeconds(secs));
    return localSeconds / kSecondsPerDay + kEpochOffsetDays;
}

Clock::time_point fromOleDate(double oleDate) {
    if (!std::isfinite(oleDate))
        oleDate = 0;
    const double localSeconds = (oleDate - kEpochOffsetDays) * kSecondsPerDay;
    // The offset depends on the instant itself; one correction step settles it except inside a DST jump.
    const auto guess = static_cast<std::time_t>(std::floor(localSeconds));
    long offset = localOffsetSeconds(guess);
    offset = localOffsetSeconds(guess - offset);
    const double utcSeconds = localSeconds - static_cast<double>(offset);
    return Clock::time_point(std::chrono::microseconds(static_cast<long long>(std::llround(utcSeconds * 1e6))));
}

} // namespace wire
