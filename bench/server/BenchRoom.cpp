/*
 * Supplies the scaffolding the server benchmarks share. TBenchServer fills a demo folder with
 * settings and fast accounts and only then starts the server process on it, and enter() gives each
 * benchmark a client that is logged in and in kRoom. TFanIn reads many sockets at once through
 * poll, keeping one receive buffer per client so that frames beyond a requested count wait for the
 * next call. TLatencies turns the collected round trips into percentile counters.
 */
#include "BenchRoom.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>

namespace roomdbench {

TBenchServer::TBenchServer(int moderators, int participants, std::vector<std::pair<std::string, std::string>> config) {
    // These benchmarks measure how fast the server is, not what one member is allowed: no sender rates.
    for (const char* limit : {"limit_control", "limit_query", "limit_chat", "limit_board", "limit_superseding"})
        folder.setConfig(limit, "1000000000 1000000000 4294967295 4294967295");
    // The caller's entries are written after the uncapped limits, so a benchmark can override any
    // of them.
    for (const auto& [key, value] : config)
        folder.setConfig(key, value);
    names = roomdtest::addFastAccounts(folder, moderators, "mod", 1000);
    const auto others = roomdtest::addFastAccounts(folder, participants, "user");
    // Moderator accounts come first, so every account index below the moderator count names a
    // moderator.
    names.insert(names.end(), others.begin(), others.end());
    process = std::make_unique<roomdtest::TRoomdProcess>(folder.dir());
}

std::unique_ptr<roomdtest::TRawClient> TBenchServer::enter(std::size_t account) const {
    auto c = std::make_unique<roomdtest::TRawClient>(process->port());
    // names.at throws on an index past the last account, and a refused login or room entry aborts
    // the run.
    if (c->login(names.at(account), roomdtest::kFastPassword).status != 0 || c->enterRoom(kRoom).header.status != 0)
        std::abort();
    return c;
}

TFanIn::TFanIn(std::vector<roomdtest::TRawClient*> clients)
    : m_clients(std::move(clients)), m_inboxes(m_clients.size()) {}

void TFanIn::receive(int count, std::uint16_t code,
                     const std::function<void(std::size_t, const roomd::TFrame&)>& onFrame) {
    std::vector<int> left(m_clients.size(), count);
    // Counts the clients still short of their count; each client decrements it exactly once, when
    // its left value reaches zero.
    std::size_t waiting = m_clients.size();
    // Frames already buffered count first; frames past the count stay for the next call.
    auto take = [&](std::size_t i) {
        roomd::TFrame f;
        while (left[i] > 0 && m_inboxes[i].nextFrame(f) == roomd::TReceiveBuffer::TCut::Frame) {
            if (f.header.command != code)
                continue;
            if (onFrame)
                onFrame(i, f);
            if (--left[i] == 0)
                --waiting;
        }
    };
    for (std::size_t i = 0; i < m_clients.size(); ++i)
        take(i);
    std::vector<pollfd> fds(m_clients.size());
    while (waiting > 0) {
        for (std::size_t i = 0; i < m_clients.size(); ++i)
            fds[i] = {left[i] > 0 ? m_clients[i]->fd() : -1, POLLIN, 0};
        if (poll(fds.data(), fds.size(), 10000) <= 0)
            std::abort();
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            auto area = m_inboxes[i].prepare(65536);
            const ssize_t n = recv(fds[i].fd, area.data(), area.size(), 0);
            // Zero means the server closed the connection and a negative value is an error; either
            // way the wait cannot finish, so the run aborts.
            if (n <= 0)
                std::abort();
            m_inboxes[i].commit(static_cast<std::size_t>(n));
            take(i);
        }
    }
}

void TLatencies::report(benchmark::State& state) {
    std::sort(m_micros.begin(), m_micros.end());
    auto at = [&](double q) {
        // Takes the sample at or below the quantile: with 200 samples, p99 uses index 0.99 × 199 =
        // 197.01, truncated to 197.
        return m_micros.empty() ? 0.0 : m_micros[static_cast<std::size_t>(q * (m_micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = m_micros.empty() ? 0.0 : m_micros.back();
}

int runBenchmarks(int argc, char** argv) {
    if (!std::getenv("AULORA_BIN")) {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe");
        // For a benchmark at build/bench/bench_server_relay, this sets the path to build/bin.
        setenv("AULORA_BIN", (exe.parent_path().parent_path() / "bin").c_str(), 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace roomdbench
