// Costs of the per-message primitives every send and every handler uses.

#include "wire/MessageHeader.h"
#include "wire/TextRecord.h"

#include <benchmark/benchmark.h>

// Times two per-message primitives: building a header and framing it with a payload of 0, 1024 or
// 65536 bytes, and making a one-line text record of 80 characters, writing it and reading it back;
// each result goes through DoNotOptimize so the work stays measured.
static void BM_BuildHeaderAndFrame(benchmark::State& state) {
    const wire::Bytes payload(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        auto h = wire::buildHeader(158, 42, 1001);
        // The header's length is set to the payload's size before framing, so each frame describes
        // the bytes it carries.
        h.length = static_cast<std::int32_t>(payload.size());
        benchmark::DoNotOptimize(wire::buildFrame(h, payload));
    }
    state.SetBytesProcessed(state.iterations() * (payload.size() + 22));
}
BENCHMARK(BM_BuildHeaderAndFrame)->Arg(0)->Arg(1024)->Arg(65536);

static void BM_TextRecordRoundTrip(benchmark::State& state) {
    const std::u16string line(80, u'x');
    for (auto _ : state) {
        auto t = wire::makeTextRecord(1, 0, 1001, {line}, 0);
        wire::ByteWriter w(t.wireSize());
        t.write(w);
        wire::ByteReader r(w.buffer());
        // The read starts at the writer's buffer.
        benchmark::DoNotOptimize(wire::TextRecord::read(r).utf16());
    }
}
BENCHMARK(BM_TextRecordRoundTrip);

BENCHMARK_MAIN();
