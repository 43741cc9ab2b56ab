#pragma once
// The rules of playback that need no thread: how long to wait before a record, where a record goes, how the
// recording's clock reads, and which records the engine saves the session state after.

#include <QString>

#include <cstdint>

namespace recording {

/// Waits are the recorded gap less this much; gaps up to it are not waited for.
inline constexpr int kPacingSlackMs = 10;
/// Gaps above this (a pause of the recorder, a quiet hour) are not waited for at all.
inline constexpr int kMaxPacedGapMs = 10000;

/// Milliseconds to sleep before playing a record stamped sentAt after one stamped previous (OLE dates): the gap
/// in whole milliseconds (0 when sentAt is earlier) less kPacingSlackMs when it is above that and at most
/// kMaxPacedGapMs; 0 otherwise, and always 0 for the bulk board content (79).
int pacingSleepMs(double previous, double sentAt, std::uint16_t command);

/// The recording's clock at sentAt: hours without padding, minutes and seconds in two digits ("1:05:09").
QString clockText(double clockStart, double sentAt);

/// Where a record goes.
enum class TRoute {
    Voice, ///< the voice player (27)
    Data,  ///< the dispatcher
    Drop,  ///< nowhere: pushed documents (30) and webcam starts (107) always, voice and pointers while seeking
};
TRoute routeRecord(std::uint16_t command, bool seeking);

} // namespace recording
