#pragma once
// A load run: every account signs in at once (a class starting), the server settles, then one talker per room
// says lines (and draws strokes) at a steady rate while everybody listens. Measures sign-in time, delivery latency
// against the machine's own wake-up jitter, and the server's processor time and memory from /proc.

#include "LoadClient.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace load {

struct TLoadOptions {
    std::vector<TAccount> accounts;
    /// The server's process, for its processor time and memory; 0 = not measured.
    pid_t serverPid = 0;
    /// Lines per second said in each room, by its first member.
    double linesPerSecond = 10;
    /// Strokes per second drawn in each room by the same member; 0 = none.
    double strokesPerSecond = 0;
    double chatSeconds = 10;
    /// Waiting after the storm before the idle memory is read (the server returns freed memory every 2 s).
    double settleSeconds = 3;
    double signInTimeoutSeconds = 300;
};

struct TServerSample {
    double cpuSeconds = 0;
    std::size_t residentBytes = 0;
};
/// The process's processor time and resident memory now; zeros when it cannot be read.
TServerSample sampleProcess(pid_t pid);

struct TLoadReport {
    int clients = 0;
    int rooms = 0;
    TLoadStats stats;
    double signInSeconds = 0;
    double chatSeconds = 0;
    TServerSample before, idle, afterChat;
    double latencyP50Ms = 0, latencyP90Ms = 0, latencyP99Ms = 0, latencyMaxMs = 0;
    double jitterP50Ms = 0, jitterP99Ms = 0, jitterMaxMs = 0;

    std::int64_t lost() const { return stats.deliveriesExpected - stats.deliveries; }
    std::int64_t strokesLost() const { return stats.strokeDeliveriesExpected - stats.strokeDeliveries; }
    /// The table as plain text and as Markdown.
    std::string text() const;
    std::string markdown() const;
};

/// Runs the whole load on the calling thread's event loop; the jitter probe runs on a thread of its own.
TLoadReport runLoad(const TLoadOptions& options);

} // namespace load
