// How long the connection check takes to name the route to use: on a network whose firewall drops direct
// connections (only the HTTP proxy gets out; the figure to stay under is 10 s), and with the server open.
// Real aulora-roomd, tinyproxy and the default time-outs. Run from the repository root (or set AULORA_BIN).

#include "protocol/ConnectionAdvice.h"
#include "support/NetTestSupport.h"
#include "support/RecordingRelay.h"
#include "support/RoomServerProcess.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Network {
    testing_support::RoomServerProcess server;
    std::unique_ptr<testing_support::RecordingRelay> firewall;
    nettest::Proxies proxies;
    std::string problem;
    Network() {
        if (!server.ok()) {
            problem = server.error().toStdString();
            return;
        }
        firewall = std::make_unique<testing_support::RecordingRelay>(server.port(), nettest::kProxyOutgoingAddress);
        problem = proxies.startTinyproxy(firewall->port(), {}, {}, nettest::kProxyOutgoingAddress);
    }
};

Network& network() {
    static Network n;
    return n;
}

// Runs one check to its end and returns the advice.
protocol::ConnectionAdvice check(const protocol::CheckTarget& target) {
    protocol::TConnectionCheck run(target);
    QEventLoop loop;
    QObject::connect(&run, &protocol::TConnectionCheck::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.done())
        loop.exec();
    return protocol::adviseConnection(target, run.attempts());
}

protocol::CheckTarget target(int port, bool withProxy) {
    protocol::CheckTarget t{QStringLiteral("127.0.0.1"), {port}, {}};
    if (withProxy) {
        t.proxy.socksVersion = 4;
        t.proxy.host = "127.0.0.1";
        t.proxy.port = network().proxies.tinyproxy.port();
    }
    return t;
}

void run(benchmark::State& state, const protocol::CheckTarget& t) {
    if (!network().problem.empty()) {
        state.SkipWithError(network().problem.c_str());
        return;
    }
    for (auto _ : state) {
        const protocol::ConnectionAdvice advice = check(t);
        if (!advice.reachable)
            state.SkipWithError(advice.text.toStdString().c_str());
    }
}

} // namespace

// Direct connections are dropped; the check names the HTTP proxy once the direct attempt has timed out.
static void BM_CheckNamesTheProxyBehindAFirewall(benchmark::State& state) {
    run(state, target(network().firewall ? network().firewall->port() : 1, true));
}
BENCHMARK(BM_CheckNamesTheProxyBehindAFirewall)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The server answers directly: the whole table on loopback.
static void BM_CheckAnOpenServer(benchmark::State& state) {
    run(state, target(network().server.port(), true));
}
// A fixed count: every attempt leaves TIME_WAIT sockets behind.
BENCHMARK(BM_CheckAnOpenServer)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);
