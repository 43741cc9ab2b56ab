#pragma once
// Errors of the capture and playback components: the failing step's name followed by the reason for the
// device layer's result code.

#include <stdexcept>
#include <string>
#include <string_view>

namespace audio {

/// "WaveIn-Open The specified resource does not exist." or, for a code without a reason,
/// "WaveIn-Open raised an unknown error (code #9)".
std::string audioErrorText(std::string_view step, int code);

class TAudioDeviceError : public std::runtime_error {
public:
    TAudioDeviceError(std::string_view step, int code)
        : std::runtime_error(audioErrorText(step, code)), m_step(step), m_code(code) {}
    const std::string& step() const { return m_step; }
    int code() const { return m_code; }

private:
    std::string m_step;
    int m_code;
};

/// Raised by TACMIn.
class TACMInError : public TAudioDeviceError {
public:
    using TAudioDeviceError::TAudioDeviceError;
};

/// Raised by TACMOut.
class TACMOutError : public TAudioDeviceError {
public:
    using TAudioDeviceError::TAudioDeviceError;
};

} // namespace audio
