/*
 * Generates test audio and measures how closely returned audio matches it. sine and toneSequence
 * synthesise signals. speech runs espeak-ng once and converts its WAV output to 16-bit samples at
 * the requested rate. toBytes and fromBytes convert between samples and little-endian 16-bit
 * bytes. envelope, envelopeCorrelation, rms and powerShareAt reduce signals to comparable numbers,
 * and waitUntil polls a condition while running the Qt event loop.
 */
#include "AudioSignals.h"

#include "platform/audio/WavFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace audiotest {

Samples sine(std::uint32_t rate, double frequencyHz, double seconds, double amplitude) {
    // The length truncates rate × seconds, e.g. 8000 Hz for 0.5 s gives 4000 samples. Amplitude
    // 0.5 peaks at 16384.
    Samples s(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::int16_t(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequencyHz * i / rate)));
    return s;
}

Samples toneSequence(std::uint32_t rate, double seconds) {
    static constexpr double kPitches[] = {300, 520, 810, 1250, 440, 1900, 660};
    // Integer division gives, at 48000 Hz, a tone of 5760 samples, a pause of 3840 and an edge of
    // 480.
    const std::size_t tone = rate * 120 / 1000, pause = rate * 80 / 1000, edge = rate * 10 / 1000;
    Samples s;
    for (std::size_t n = 0; s.size() < std::size_t(rate * seconds); ++n) {
        const Samples t = sine(rate, kPitches[n % std::size(kPitches)], 0.120, 0.5);
        for (std::size_t i = 0; i < tone; ++i) {
            // The gain ramps up over the first edge samples and down over the last, staying 1 in
            // between; with edge 480, sample 240 is halved.
            const double gain = std::min({1.0, double(i) / edge, double(tone - 1 - i) / edge});
            s.push_back(std::int16_t(t[i] * gain));
        }
        s.insert(s.end(), pause, 0);
    }
    // The loop stops only after a whole tone and pause reach the length, so resize trims the last
    // cycle.
    s.resize(std::size_t(rate * seconds));
    return s;
}

std::optional<Samples> speech(std::uint32_t rate) {
    // The static lambda runs espeak-ng only on the first call; later calls at any rate reuse that
    // result, including a failure.
    static const std::optional<platform::WavAudio> wav = []() -> std::optional<platform::WavAudio> {
        std::FILE* p = popen("espeak-ng --stdout 'Good morning everybody, the lesson starts now.' 2>/dev/null", "r");
        if (!p)
            return std::nullopt;
        std::vector<std::uint8_t> bytes;
        std::uint8_t buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
        pclose(p);
        return platform::parseWav(bytes);
    }();
    // A missing espeak-ng still lets popen start the shell, so empty or unparsable output, not
    // popen, is what yields nullopt here.
    if (!wav || wav->data.empty())
        return std::nullopt;
    return fromBytes(platform::convertPcm(wav->data, wav->format, {rate, 1, 16}));
}

// The low byte comes first, so -2 (0xFFFE) becomes FE FF.
std::vector<std::uint8_t> toBytes(const Samples& s) {
    std::vector<std::uint8_t> b;
    for (std::int16_t v : s) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return b;
}

// An odd trailing byte is dropped. The int16 cast restores the sign, so FE FF gives 0xFFFE, i.e.
// -2.
Samples fromBytes(std::span<const std::uint8_t> b) {
    Samples s;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(std::int16_t(b[i] | (b[i + 1] << 8)));
    return s;
}

std::vector<double> envelope(const Samples& s, std::uint32_t rate, int windowMs) {
    // At 48000 Hz and 10 ms a window is 480 samples; a trailing partial window is left out.
    const std::size_t w = rate * windowMs / 1000;
    std::vector<double> env;
    for (std::size_t start = 0; start + w <= s.size(); start += w) {
        double sum = 0;
        for (std::size_t i = start; i < start + w; ++i)
            sum += double(s[i]) * s[i];
        env.push_back(std::sqrt(sum / w));
    }
    return env;
}

double envelopeCorrelation(const std::vector<double>& a, const std::vector<double>& b, int maxLag) {
    double best = -1;
    for (int lag = 0; lag <= maxLag; ++lag) {
        // n is the overlap with b shifted by lag windows. The inner min keeps b.size() - lag from
        // wrapping below zero.
        const std::size_t n = std::min(a.size(), b.size() - std::min<std::size_t>(lag, b.size()));
        // Larger lags only shrink n, so once fewer than two windows overlap no later lag can be
        // measured.
        if (n < 2)
            break;
        double ma = 0, mb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            ma += a[i];
            mb += b[i + lag];
        }
        ma /= n;
        mb /= n;
        double sab = 0, saa = 0, sbb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sab += (a[i] - ma) * (b[i + lag] - mb);
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i + lag] - mb) * (b[i + lag] - mb);
        }
        // A flat envelope has zero variance and is skipped, so -1 is returned when no lag gives a
        // defined coefficient.
        if (saa > 0 && sbb > 0)
            best = std::max(best, sab / std::sqrt(saa * sbb));
    }
    return best;
}

double rms(const Samples& s) {
    double sum = 0;
    for (std::int16_t v : s)
        sum += double(v) * v;
    // Empty input gives 0 rather than dividing by zero.
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

double powerShareAt(const Samples& s, std::uint32_t rate, double frequencyHz) {
    const double w = 2 * std::numbers::pi * frequencyHz / rate;
    double re = 0, im = 0, energy = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * i);
        im -= s[i] * std::sin(w * i);
        energy += double(s[i]) * s[i];
    }
    // For a pure sine of amplitude A over N samples at this frequency, |X|² ≈ (A·N/2)² and the
    // energy ≈ A²·N/2, so the result ≈ 1. Silence returns 0.
    return energy == 0 ? 0 : 2 * (re * re + im * im) / (s.size() * energy);
}

// The condition is checked before each wait. Between checks, queued Qt events run and then the
// thread sleeps 2 ms. The result is false only when the deadline has passed with the condition
// still false.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace audiotest
