// Relay throughput and latency of the real server: one sender and 50 listeners in one room on loopback, public
// chat lines (code 130, which also come back to the sender).
//   BM_RelayBurst: 100 lines written at once, so the server reads and relays them in batches (an upper bound);
//   BM_RelayOneByOne: each line sent once the one before reached every client, as a class's chat arrives: the
//     rate and the latency when nothing can be batched. Run build*/bench/bench_server_relay; it starts
// ../bin/aulora-roomd (or $AULORA_BIN/aulora-roomd) on a demo folder of its own.

#include "BenchRoom.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListeners = 50;

struct TRelayRoom {
    roomdbench::TBenchServer server{0, kListeners + 1};
    /// Index 0 sends; every client, the sender included, receives each line.
    std::vector<std::unique_ptr<roomdtest::TRawClient>> clients;
    std::unique_ptr<roomdbench::TFanIn> fanIn;

    TRelayRoom() {
        std::vector<roomdtest::TRawClient*> all;
        for (std::size_t i = 0; i <= kListeners; ++i) {
            clients.push_back(server.enter(i));
            all.push_back(clients.back().get());
        }
        fanIn = std::make_unique<roomdbench::TFanIn>(all);
    }

    roomdtest::TRawClient& sender() { return *clients.front(); }
};

TRelayRoom& room() {
    static TRelayRoom r;
    return r;
}

wire::Bytes lineFrame(const roomdtest::TRawClient& from, std::size_t textUnits) {
    const auto payload = roomdtest::chatPayload(from.userId(), 0, from.room(), std::u16string(textUnits, u'x'), 0);
    auto h = wire::buildHeader(130, from.userId(), from.room());
    h.length = static_cast<std::int32_t>(payload.size());
    return wire::buildFrame(h, payload);
}

// Bursts of 100 lines written at once; each iteration ends when all 51 clients hold all 100.
void BM_RelayBurst(benchmark::State& state) {
    auto& r = room();
    constexpr int kBurst = 100;
    const auto one = lineFrame(r.sender(), static_cast<std::size_t>(state.range(0)));
    wire::Bytes burst;
    for (int i = 0; i < kBurst; ++i)
        burst.insert(burst.end(), one.begin(), one.end());
    for (auto _ : state) {
        r.sender().sendBytes(burst);
        r.fanIn->receive(kBurst, 130);
    }
    const auto deliveries = state.iterations() * kBurst * static_cast<std::int64_t>(r.clients.size());
    state.SetItemsProcessed(deliveries);
    state.SetBytesProcessed(deliveries * static_cast<std::int64_t>(one.size()));
    state.counters["lines_in/s"] = benchmark::Counter(double(state.iterations() * kBurst), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayBurst)->Arg(40)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One line at a time: the time from its send to its arrival at each of the 51 clients, and the lines per second
// that makes. receive() throws unless every client got the line.
void BM_RelayOneByOne(benchmark::State& state) {
    auto& r = room();
    const auto one = lineFrame(r.sender(), 40);
    roomdbench::TLatencies latencies;
    for (auto _ : state) {
        const auto sentAt = Clock::now();
        r.sender().sendBytes(one);
        r.fanIn->receive(1, 130, [&](std::size_t, const roomd::TFrame&) { latencies.add(Clock::now() - sentAt); });
    }
    latencies.report(state);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(r.clients.size()));
    state.counters["lines_in/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayOneByOne)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return roomdbench::runBenchmarks(argc, argv);
}
