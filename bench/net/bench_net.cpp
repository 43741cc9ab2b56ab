// Connection set-up through each kind of proxy, and the round trip of one header-sized frame, on loopback.

#include "net/Proxy.h"
#include "net/TcpClient.h"
#include "support/NetTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Shared by every benchmark through setup(). Dante starts first and tinyproxy only if Dante
// reported no problem; tinyproxy is given the echo server's port. problem keeps the first failure
// message and stays empty when both started.
struct Setup {
    nettest::LoopbackServer echo{nettest::echoHandler()};
    nettest::Proxies proxies;
    std::string problem;
    Setup() {
        problem = proxies.startDante();
        if (problem.empty())
            problem = proxies.startTinyproxy(echo.port());
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// kind is stored as socksVersion unchanged. Kind 4 takes tinyproxy's port and every other kind
// takes Dante's. Kind 0 also gets Dante's port, but useProxy is false for it.
net::ProxySettings proxyFor(int kind) {
    net::ProxySettings p;
    p.useProxy = kind != 0;
    p.socksVersion = kind;
    p.host = "127.0.0.1";
    p.port = kind == 4 ? setup().proxies.tinyproxy.port() : setup().proxies.dante.port();
    return p;
}

} // namespace

// Arg: 0 direct, 1 SOCKS 4, 3 SOCKS 5 (danted), 4 HTTP tunnel (tinyproxy).
static void BM_ConnectAndDisconnect(benchmark::State& state) {
    // A proxy that failed to start skips every argument, including the direct case 0.
    if (!setup().problem.empty()) {
        state.SkipWithError(setup().problem.c_str());
        return;
    }
    const auto proxy = proxyFor(static_cast<int>(state.range(0)));
    net::TcpClient client;
    net::attachIOHandler(client, proxy, false);
    client.setHost("127.0.0.1");
    client.setPort(setup().echo.port());
    // Each iteration is a full connect and disconnect on the same client, so the time includes any
    // proxy handshake.
    for (auto _ : state) {
        client.connect(7000);
        client.disconnect();
    }
}
// A fixed count: every connection leaves a TIME_WAIT socket, and unbounded runs would use up the ports.
BENCHMARK(BM_ConnectAndDisconnect)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Empty proxy settings give a direct connection to the echo server. The 22 zeroed bytes are
// written and then read back into the same buffer, so each iteration is one complete round trip.
static void BM_FrameRoundTrip(benchmark::State& state) {
    net::TcpClient client;
    net::attachIOHandler(client, {}, false);
    client.setHost("127.0.0.1");
    client.setPort(setup().echo.port());
    client.connect(7000);
    char frame[22] = {};
    for (auto _ : state) {
        client.writeAll(frame, sizeof frame);
        client.readExact(frame, sizeof frame);
    }
}
BENCHMARK(BM_FrameRoundTrip)->Unit(benchmark::kMicrosecond);

static void BM_BulkEcho(benchmark::State& state) {
    net::TcpClient client;
    net::attachIOHandler(client, {}, false);
    client.setHost("127.0.0.1");
    client.setPort(setup().echo.port());
    client.connect(7000);
    // The block has range(0) bytes (65536 here) and the echo is read back into it.
    std::vector<char> block(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        client.writeAll(block.data(), block.size());
        client.readExact(block.data(), block.size());
    }
    // The byte count is one block per iteration, 65536, even though the block crosses the loopback
    // in both directions.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_BulkEcho)->Arg(65536)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
