/*
 * Builds the message text of the audio device errors: the failing step's name joined with a fixed
 * reason for a known result code, or with the code itself when the table has no entry for it.
 */
#include "audio/AudioDeviceError.h"

#include <array>
#include <utility>

namespace audio {

std::string audioErrorText(std::string_view step, int code) {
    // Each reason begins with a space so it reads directly after the step name. The lookup scans
    // the twelve entries in order and takes the first match.
    static constexpr std::array<std::pair<int, std::string_view>, 12> kReasons{{
        {2, " The specified resource does not exist."},
        {4, " The specified resource is already in use."},
        {5, " The specified handle is invalid."},
        {6, " A suitable driver is not available to provide valid format selections."},
        {7, " The system is unable to allocate resources."},
        {10, " At least one flag is invalid."},
        {11, " At least one parameter is invalid."},
        {32, " Unsupported audio format."},
        {35, " The specified device does not support asynchronous operation."},
        {512, " The requested operation cannot be performed."},
        {513, " The conversion stream is already in use."},
        {514, " Cannot perform this action on a header that has not been prepared."},
    }};
    for (const auto& [c, reason] : kReasons)
        if (c == code)
            return std::string(step) + std::string(reason);
    // For example, step "WaveOut-Write" with code 9, which is not in the table, gives
    // "WaveOut-Write raised an unknown error (code #9)".
    return std::string(step) + " raised an unknown error (code #" + std::to_string(code) + ")";
}

} // namespace audio
