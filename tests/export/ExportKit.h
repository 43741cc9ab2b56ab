#pragma once
// Running aulora-export as a user does, and what the tests measure in its sound.

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace export_testing {

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

/// aulora-export with these arguments, to its end (at most timeoutMs).
TRun runExport(const QStringList& arguments, int timeoutMs = 120000);

/// The strength of one frequency in samples[from, to) seconds at `rate` (Goertzel, normalised so a full-scale
/// sine gives about 0.5).
double toneLevel(std::span<const float> samples, int rate, double hz, double from, double to);

/// The largest normalised cross-correlation of `signal` with `reference` over every lag; 1 for an exact copy.
double bestCorrelation(std::span<const float> signal, std::span<const float> reference);

} // namespace export_testing
