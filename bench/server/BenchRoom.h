#pragma once
// What the server benchmarks share: the real aulora-roomd on a demo folder with fast accounts, clients logged
// into one room, and a reader that waits for a frame at many clients at once.

#include "kit/FastAccounts.h"
#include "kit/RawClient.h"
#include "kit/RoomdProcess.h"
#include "server/net/ReceiveBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace roomdbench {

/// The demo room every benchmark uses.
inline constexpr std::int32_t kRoom = 1001;

/// A server whose first `moderators` accounts have moderator rights, the rest none, and no sender rates.
struct TBenchServer {
    roomdtest::TDemoFolder folder;
    std::vector<std::string> names;
    std::unique_ptr<roomdtest::TRoomdProcess> process;

    TBenchServer(int moderators, int participants, std::vector<std::pair<std::string, std::string>> config = {});
    /// A new connection logged in as the i-th account and in the room; aborts on refusal.
    std::unique_ptr<roomdtest::TRawClient> enter(std::size_t account) const;
};

/// Reads from many clients until each has received `count` frames with the code; onFrame(client index, frame)
/// runs for each. Other frames are skipped. Aborts after 10 s without data.
class TFanIn {
public:
    explicit TFanIn(std::vector<roomdtest::TRawClient*> clients);
    void receive(int count, std::uint16_t code,
                 const std::function<void(std::size_t, const roomd::TFrame&)>& onFrame = {});

private:
    std::vector<roomdtest::TRawClient*> m_clients;
    std::vector<roomd::TReceiveBuffer> m_inboxes;
};

/// Round-trip times, reported as p50, p99 and max counters in microseconds.
class TLatencies {
public:
    void add(std::chrono::steady_clock::duration d) {
        m_micros.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    void report(benchmark::State& state);

private:
    std::vector<double> m_micros;
};

/// Points AULORA_BIN at ../bin beside the benchmark when unset, then runs the benchmarks.
int runBenchmarks(int argc, char** argv);

} // namespace roomdbench
