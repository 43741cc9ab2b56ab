// Relay throughput and latency of the real server: one sender and 50 listeners in one room on loopback, public
// chat lines (code 130, which also come back to the sender). Run build*/bench/bench_server_relay; it starts
// ../bin/aulora-roomd (or $AULORA_BIN/aulora-roomd) on a demo folder of its own.

#include "kit/RawClient.h"
#include "kit/RoomdProcess.h"
#include "server/net/ReceiveBuffer.h"
#include "server/store/Store.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListeners = 50;

struct TBenchRoom {
    roomdtest::TDemoFolder folder;
    std::unique_ptr<roomdtest::TRoomdProcess> server;
    /// Index 0 sends; every client, the sender included, receives each line.
    std::vector<std::unique_ptr<roomdtest::TRawClient>> clients;
    std::vector<roomd::TReceiveBuffer> inboxes;

    TBenchRoom() {
        // Accounts with the cheapest hash, so setting up 51 logins takes no time from the measurement.
        std::vector<std::string> names;
        {
            roomd::TStore store(folder.dir() / "rooms.sqlite");
            for (int i = 0; i <= kListeners; ++i) {
                char hash[crypto_pwhash_STRBYTES];
                if (crypto_pwhash_str(hash, "bench", 5, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
                    std::abort();
                roomd::TAccount a;
                a.userName = "bench" + std::to_string(i);
                a.passwordHash = hash;
                store.addAccount(a);
                names.push_back(a.userName);
            }
        }
        server = std::make_unique<roomdtest::TRoomdProcess>(folder.dir());
        for (const auto& name : names) {
            auto c = std::make_unique<roomdtest::TRawClient>(server->port());
            if (c->login(name, "bench").status != 0 || c->enterRoom(1001).header.status != 0)
                std::abort();
            clients.push_back(std::move(c));
        }
        inboxes.resize(clients.size());
    }

    roomdtest::TRawClient& sender() { return *clients.front(); }

    // Reads until every client has received `count` chat lines; onLine(client) runs as each one arrives.
    template <typename OnLine>
    void receive(int count, OnLine&& onLine) {
        std::vector<int> left(clients.size(), count);
        std::vector<pollfd> fds(clients.size());
        std::size_t waiting = clients.size();
        while (waiting > 0) {
            for (std::size_t i = 0; i < clients.size(); ++i)
                fds[i] = {left[i] > 0 ? clients[i]->fd() : -1, POLLIN, 0};
            if (poll(fds.data(), fds.size(), 10000) <= 0)
                std::abort();
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                auto area = inboxes[i].prepare(65536);
                const ssize_t n = recv(fds[i].fd, area.data(), area.size(), 0);
                if (n <= 0)
                    std::abort();
                inboxes[i].commit(static_cast<std::size_t>(n));
                roomd::TFrame f;
                while (inboxes[i].nextFrame(f) == roomd::TReceiveBuffer::TCut::Frame) {
                    if (f.header.command != 130)
                        continue;
                    onLine(i);
                    if (--left[i] == 0)
                        --waiting;
                }
            }
        }
    }
};

TBenchRoom& room() {
    static TBenchRoom r;
    return r;
}

wire::Bytes lineFrame(const roomdtest::TRawClient& from, std::size_t textUnits) {
    const auto payload = roomdtest::chatPayload(from.userId(), 0, from.room(), std::u16string(textUnits, u'x'), 0);
    auto h = wire::buildHeader(130, from.userId(), from.room());
    h.length = static_cast<std::int32_t>(payload.size());
    return wire::buildFrame(h, payload);
}

// Bursts of 100 lines written at once; each iteration ends when all 51 clients hold all 100.
void BM_RelayThroughput(benchmark::State& state) {
    auto& r = room();
    constexpr int kBurst = 100;
    const auto one = lineFrame(r.sender(), static_cast<std::size_t>(state.range(0)));
    wire::Bytes burst;
    for (int i = 0; i < kBurst; ++i)
        burst.insert(burst.end(), one.begin(), one.end());
    for (auto _ : state) {
        r.sender().sendBytes(burst);
        r.receive(kBurst, [](std::size_t) {});
    }
    const auto deliveries = state.iterations() * kBurst * static_cast<std::int64_t>(r.clients.size());
    state.SetItemsProcessed(deliveries);
    state.SetBytesProcessed(deliveries * static_cast<std::int64_t>(one.size()));
    state.counters["lines_in/s"] = benchmark::Counter(double(state.iterations() * kBurst), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayThroughput)->Arg(40)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One line at a time: the time from its send to its arrival at each of the 51 clients.
void BM_RelayLatency(benchmark::State& state) {
    auto& r = room();
    const auto one = lineFrame(r.sender(), 40);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto sentAt = Clock::now();
        r.sender().sendBytes(one);
        r.receive(1, [&](std::size_t) {
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt).count());
        });
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros.empty() ? 0.0 : micros[static_cast<std::size_t>(q * (micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
}
BENCHMARK(BM_RelayLatency)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0)
        return 1;
    if (!std::getenv("AULORA_BIN")) {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe");
        setenv("AULORA_BIN", (exe.parent_path().parent_path() / "bin").c_str(), 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
