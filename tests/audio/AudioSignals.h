#pragma once
// Test signals and the measures that compare a signal with what came back from a codec or a device.

#include "platform/audio/AudioBackend.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace audiotest {

using Samples = std::vector<std::int16_t>;

/// Tones of several pitches (120 ms each, soft edges) with 80 ms pauses between them, for `seconds`.
Samples toneSequence(std::uint32_t rate, double seconds);
/// A sine of one frequency.
Samples sine(std::uint32_t rate, double frequencyHz, double seconds, double amplitude = 0.5);
/// A spoken sentence from espeak-ng at the rate; nullopt when espeak-ng is not installed.
std::optional<Samples> speech(std::uint32_t rate);

std::vector<std::uint8_t> toBytes(const Samples& s);
Samples fromBytes(std::span<const std::uint8_t> b);

/// RMS per window of windowMs.
std::vector<double> envelope(const Samples& s, std::uint32_t rate, int windowMs = 10);
/// The best Pearson correlation of two envelopes, the second delayed by 0..maxLag windows.
double envelopeCorrelation(const std::vector<double>& a, const std::vector<double>& b, int maxLag = 8);
double rms(const Samples& s);
/// The share of the signal's power at one frequency (Goertzel), 0..1.
double powerShareAt(const Samples& s, std::uint32_t rate, double frequencyHz);

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace audiotest
