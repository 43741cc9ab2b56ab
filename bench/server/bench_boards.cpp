// Whiteboards on the real server: a change to one object of a board holding 10 000 freehand strokes, applied
// and relayed to 10 listeners; a late joiner fetching that board; and, in process, the apply step alone and a
// reorder on a board of 100 000 objects.

#include "BenchRoom.h"

#include "kit/BoardObjects.h"
#include "server/room/Boards.h"

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kObjects = 10000;
constexpr int kListeners = 10;
constexpr int kPreloadChunk = 500;

roomdtest::TTestObject stroke(std::int32_t userId, std::int32_t objectId, std::int32_t shift) {
    roomdtest::TTestObject o{.objectId = objectId, .userId = userId, .kind = 7};
    for (std::int32_t p = 0; p < 20; ++p)
        o.points.emplace_back(objectId % 1000 + p + shift, objectId / 10 + p);
    return o;
}

wire::Bytes frameOf(const roomdtest::TRawClient& from, std::uint16_t code, const wire::Bytes& payload) {
    auto h = wire::buildHeader(code, from.userId(), from.room());
    h.length = static_cast<std::int32_t>(payload.size());
    return wire::buildFrame(h, payload);
}

struct TBoardRoom {
    // Board states of a few megabytes go out whole; the queue bound must hold one.
    roomdbench::TBenchServer server{1, kListeners, {{"max_queue_bytes", "67108864"}}};
    std::unique_ptr<roomdtest::TRawClient> drawer;
    std::vector<std::unique_ptr<roomdtest::TRawClient>> listeners;
    std::unique_ptr<roomdbench::TFanIn> fanIn;

    TBoardRoom() {
        drawer = server.enter(0);
        std::vector<roomdtest::TRawClient*> all;
        for (std::size_t i = 1; i <= kListeners; ++i) {
            listeners.push_back(server.enter(i));
            all.push_back(listeners.back().get());
        }
        fanIn = std::make_unique<roomdbench::TFanIn>(all);
        for (std::int32_t first = 1; first <= kObjects; first += kPreloadChunk) {
            wire::Bytes chunk;
            for (std::int32_t id = first; id < first + kPreloadChunk; ++id) {
                const auto f = frameOf(*drawer, 158, roomdtest::paintObject(0, 1, stroke(drawer->userId(), id, 0)));
                chunk.insert(chunk.end(), f.begin(), f.end());
            }
            drawer->sendBytes(chunk);
            fanIn->receive(kPreloadChunk, 158);
        }
    }
};

TBoardRoom& room() {
    static TBoardRoom r;
    return r;
}

// One moved stroke: from its send until all 10 listeners hold it.
void BM_ChangeOneObjectOfA10kBoard(benchmark::State& state) {
    auto& r = room();
    roomdbench::TLatencies latencies;
    std::int32_t next = 0;
    for (auto _ : state) {
        const std::int32_t id = next % kObjects + 1;
        const auto f = frameOf(*r.drawer, 158, roomdtest::paintObject(1, 1, stroke(r.drawer->userId(), id, ++next)));
        const auto sentAt = Clock::now();
        r.drawer->sendBytes(f);
        r.fanIn->receive(1, 158, [&](std::size_t, const roomd::TFrame&) { latencies.add(Clock::now() - sentAt); });
    }
    latencies.report(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangeOneObjectOfA10kBoard)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A late joiner's request for the whole board (code 159), until the reply is read.
void BM_LateJoinerFetchesA10kBoard(benchmark::State& state) {
    auto& r = room();
    roomdbench::TFanIn one({r.listeners.front().get()});
    const auto request = frameOf(*r.listeners.front(), 159, wire::Bytes{1, 0, 0, 0});
    std::size_t bytes = 0;
    for (auto _ : state) {
        r.listeners.front()->sendBytes(request);
        one.receive(1, 159, [&](std::size_t, const roomd::TFrame& f) { bytes = f.payload.size(); });
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LateJoinerFetchesA10kBoard)->UseRealTime()->Unit(benchmark::kMillisecond);

// The server's own share: storing one change on a board of 10 000 strokes, without sockets.
void BM_ApplyChangeInProcess(benchmark::State& state) {
    roomd::TBoardLimits limits;
    limits.maxBoardBytes = 64 * 1024 * 1024;
    roomd::TBoard board({});
    auto apply = [&](std::int32_t type, std::int32_t id, std::int32_t shift) {
        const auto payload = roomdtest::paintObject(type, 1, stroke(7, id, shift));
        wire::ByteReader r(payload);
        const auto u = wire::PaintObjectUpdate::read(r);
        benchmark::DoNotOptimize(board.apply(u.record, u.stream, limits, SIZE_MAX, SIZE_MAX));
    };
    for (std::int32_t id = 1; id <= kObjects; ++id)
        apply(0, id, 0);
    std::int32_t next = 0;
    for (auto _ : state) {
        ++next;
        apply(1, next % kObjects + 1, next);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyChangeInProcess)->Unit(benchmark::kMicrosecond);

// A member's reorder (code 161) on a board of n objects, without sockets: it must not grow with the board.
void BM_ReorderInProcess(benchmark::State& state) {
    const auto objects = static_cast<std::int32_t>(state.range(0));
    roomd::TBoardLimits limits;
    limits.maxBoardBytes = std::size_t(1) << 30;
    limits.maxObjects = static_cast<std::size_t>(objects);
    roomd::TBoard board({});
    for (std::int32_t id = 1; id <= objects; ++id) {
        const auto payload = roomdtest::paintObject(0, 1, {.objectId = id, .userId = 7, .text = ""});
        wire::ByteReader r(payload);
        const auto u = wire::PaintObjectUpdate::read(r);
        board.apply(u.record, u.stream, limits, SIZE_MAX, SIZE_MAX);
    }
    std::uint32_t seed = 1;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(board.reorder(7, static_cast<std::int32_t>(seed % objects) + 1,
                                               static_cast<std::int32_t>((seed >> 8) % objects)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReorderInProcess)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return roomdbench::runBenchmarks(argc, argv);
}
