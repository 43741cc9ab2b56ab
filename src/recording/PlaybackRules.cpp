/*
 * Pure functions of playback: the wait before a record from two OLE date stamps, the clock text
 * from the first stamp, and each command's route.
 */
#include "recording/PlaybackRules.h"

#include "wire/MessageCodes.h"
#include "wire/VoiceRecords.h"

#include <cmath>

namespace recording {

namespace {

using wire::code;
using wire::Msg;

constexpr double kMsPerDay = 86400000.0;

} // namespace

int pacingSleepMs(double previous, double sentAt, std::uint16_t command) {
    if (command == code(Msg::msgBoardList) || !(sentAt > previous))
        return 0;
    // A hair over the gap, so that 5 s apart stays 5000 ms through the OLE arithmetic.
    const double gap = std::trunc((sentAt - previous) * kMsPerDay + 1e-3);
    // Stamps 5 s apart give 5000 and a 4990 ms sleep; 8 ms gives 0; 12 s, past kMaxPacedGapMs,
    // gives 0 and the record plays at once.
    if (gap <= kPacingSlackMs || gap > kMaxPacedGapMs)
        return 0;
    return static_cast<int>(gap) - kPacingSlackMs;
}

QString clockText(double clockStart, double sentAt) {
    // 7384 seconds read "2:03:04"; a stamp before the clock's zero reads "0:00:00".
    const auto seconds = static_cast<std::int64_t>(std::max(0.0, std::trunc((sentAt - clockStart) * 86400.0 + 1e-6)));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TRoute routeRecord(std::uint16_t command, bool seeking) {
    if (command == wire::ForwardedVoiceCode)
        return seeking ? TRoute::Drop : TRoute::Voice;
    if (command == code(Msg::BoardPointer))
        return seeking ? TRoute::Drop : TRoute::Data;
    if (command == code(Msg::msgPush30) || command == code(Msg::msgVideoNotice107))
        return TRoute::Drop;
    return TRoute::Data;
}

} // namespace recording
