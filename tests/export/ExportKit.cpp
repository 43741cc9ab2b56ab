/*
 * Runs the aulora-export binary as a child process and measures the sound it writes: the strength
 * of one frequency, found with the Goertzel recurrence, and the best normalised cross-correlation
 * of a signal with a reference over every lag. The three functions share no state.
 */
#include "export/ExportKit.h"

#include "support/RoomServerProcess.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace export_testing {

// Waits at most timeoutMs.
TRun runExport(const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(testing_support::RoomServerProcess::binary(QStringLiteral("aulora-export")), arguments);
    TRun run;
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and waited for again, so it has ended before the
        // QProcess goes out of scope. exitCode stays -1 and err says "timed out".
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("timed out");
        return run;
    }
    // A crash also gives -1. Only err tells it apart from a timeout.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

double toneLevel(std::span<const float> samples, int rate, double hz, double from, double to) {
    // Seconds become sample indices, clamped to [0, size]. At rate 48000, from 0.5 and to 1.0 give
    // samples 24000 to 48000.
    const auto first = std::size_t(std::max(0.0, from * rate));
    const auto last = std::min(samples.size(), std::size_t(std::max(0.0, to * rate)));
    if (last <= first)
        return 0;
    const double w = 2 * M_PI * hz / rate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double s0 = samples[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude of the DFT bin at hz. Dividing by the sample count makes a sine of
    // amplitude A come out near A/2.
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return std::sqrt(power) / double(last - first);
}

double bestCorrelation(std::span<const float> signal, std::span<const float> reference) {
    // A signal shorter than the reference, or an empty reference, gives 0.
    if (signal.size() < reference.size() || reference.empty())
        return 0;
    const double refEnergy = std::inner_product(reference.begin(), reference.end(), reference.begin(), 0.0);
    double best = 0;
    // Every lag at which the reference fits: a signal of 10 samples and a reference of 8 give lags
    // 0, 1 and 2.
    for (std::size_t lag = 0; lag + reference.size() <= signal.size(); ++lag) {
        const auto window = signal.subspan(lag, reference.size());
        const double energy = std::inner_product(window.begin(), window.end(), window.begin(), 0.0);
        // Silent windows are skipped so the division below never divides by zero.
        if (energy <= 0 || refEnergy <= 0)
            continue;
        const double dot = std::inner_product(window.begin(), window.end(), reference.begin(), 0.0);
        // Cosine similarity: 1 for a scaled copy. Since best starts at 0, an inverted match never
        // raises it.
        best = std::max(best, dot / std::sqrt(energy * refEnergy));
    }
    return best;
}

} // namespace export_testing
