// The figures of the hostile-peer suite, measured: for each attack of tests/server/hostile, the honest pair's
// latency (p50, p99, max) and lost lines, the server's memory before, at its peak and after the attackers left,
// and what the attack itself shows (the longest honest sign-in during a password flood, the time 10 000 reorders
// of a 100 000-object board take). Each runs once against a fresh server: build*/bench/bench_server_attacks.

#include "BenchRoom.h"

#include "kit/Attacks.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

using namespace roomdtest;

// Memory figures arrive in bytes and are reported in MiB, so 52 428 800 bytes shows as 50.
void report(benchmark::State& state, const TAttackResult& r) {
    state.counters["honest_p50_ms"] = r.honest.p50Ms;
    state.counters["honest_p99_ms"] = r.honest.p99Ms;
    state.counters["honest_max_ms"] = r.honest.maxMs;
    state.counters["honest_lost"] = r.honest.lost();
    state.counters["honest_disconnected"] = r.honest.disconnected ? 1 : 0;
    state.counters["rss_before_mb"] = static_cast<double>(r.residentBefore) / (1 << 20);
    state.counters["rss_peak_mb"] = static_cast<double>(r.residentPeak) / (1 << 20);
    state.counters["rss_after_mb"] = static_cast<double>(r.residentAfter) / (1 << 20);
}

// Runs one attack against a fresh server with the honest pair measuring.
template <typename TAttack>
void measure(benchmark::State& state, const TConfigLines& config, bool fastHashes, TAttack&& attack) {
    // Each iteration starts a fresh server, so one attack's connections and memory never carry
    // into the next; the registrations below run a single iteration each.
    for (auto _ : state) {
        THostileServer server(config, fastHashes);
        // The honest pair is connected before the attack starts, so its latency and losses cover
        // the whole attack; the attack lambda also receives state so it can add its own counters.
        const auto honest = server.honestPair();
        report(state, runUnderAttack(server, *honest, [&] { attack(server, state); }));
    }
}

void BM_PaddedChatFrame(benchmark::State& state) {
    measure(state, {}, true, [](const THostileServer& s, benchmark::State&) { padChatFrames(s); });
}
// Real time is used because the work happens in the server process and on the attacking
// connections, not in this thread's CPU time.
BENCHMARK(BM_PaddedChatFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TypingAndPointerFlood(benchmark::State& state) {
    measure(state, {}, true,
            [](const THostileServer& s, benchmark::State& st) { st.counters["frames_sent"] = floodStates(s); });
}
BENCHMARK(BM_TypingAndPointerFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SlowReaderInBusyRoom(benchmark::State& state) {
    measure(state, {}, true, [](const THostileServer& s, benchmark::State& st) {
        const auto r = slowReaderInBusyRoom(s);
        // Lines the server relayed to the slow reader that never reached it.
        st.counters["slow_lines_missing"] = r.linesRelayed - r.linesReceived;
        st.counters["slow_disconnected"] = r.disconnected ? 1 : 0;
    });
}
BENCHMARK(BM_SlowReaderInBusyRoom)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PasswordFlood(benchmark::State& state) {
    // This is the only measure() call that passes fastHashes as false.
    measure(state, {}, false, [](const THostileServer& s, benchmark::State& st) {
        const auto r = floodPasswords(s);
        st.counters["attempts"] = r.attempts;
        st.counters["honest_signin_longest_ms"] = r.longestHonestMs;
    });
}
BENCHMARK(BM_PasswordFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_IdleConnections(benchmark::State& state) {
    measure(state, {}, true, [](const THostileServer& s, benchmark::State& st) {
        // Asks for 15 000 idle connections; held_open records how many of them actually stayed
        // open.
        const auto r = openIdleConnections(s, 15000);
        st.counters["held_open"] = r.heldOpen;
        st.counters["honest_signin_ms"] = r.honestSignInMs;
    });
}
BENCHMARK(BM_IdleConnections)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HalfSentFrames(benchmark::State& state) {
    // The half-sent frames are kept up for 6 s against a 2 s frame timeout, three timeout periods,
    // giving the server time to close them; closed records what sendHalfFrames returns.
    measure(state, {{"frame_timeout_seconds", "2"}}, true, [](const THostileServer& s, benchmark::State& st) {
        st.counters["closed"] = sendHalfFrames(s, std::chrono::seconds(6));
    });
}
BENCHMARK(BM_HalfSentFrames)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReordersOnA100kBoard(benchmark::State& state) {
    // A 32 MiB queue bound (33 554 432 bytes) and a raised board limit let the storm fill a 100
    // 000-object board and reorder it.
    const TConfigLines config{{"max_queue_bytes", "33554432"},
                              {"limit_board", "1000000 1000000 1000000000 1000000000"}};
    for (auto _ : state) {
        THostileServer server(config);
        // measure() does not fit this case because the storm prepares its board on the server
        // before the honest pair joins. Its timing comes back through took, which is written
        // inside the attack lambda and read after runUnderAttack returns.
        TReorderStorm storm(server);
        const auto honest = server.honestPair();
        std::chrono::milliseconds took{};
        report(state, runUnderAttack(server, *honest, [&] { took = storm.reorder(); }));
        state.counters["reorders_ms"] = static_cast<double>(took.count());
    }
}
BENCHMARK(BM_ReordersOnA100kBoard)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BoardStateRequests(benchmark::State& state) {
    measure(state, {}, true, [](const THostileServer& s, benchmark::State&) { requestBoardStates(s); });
}
BENCHMARK(BM_BoardStateRequests)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TalkerLimitChanges(benchmark::State& state) {
    // Only the control limit is raised here, for the repeated talker-limit changes.
    measure(state, {{"limit_control", "100000 100000 1000000000 1000000000"}}, true,
            [](const THostileServer& s, benchmark::State&) { changeTalkerLimit(s); });
}
BENCHMARK(BM_TalkerLimitChanges)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_VoicePasswordGuesses(benchmark::State& state) {
    measure(state, {}, true, [](const THostileServer& s, benchmark::State& st) {
        const auto r = guessVoicePasswords(s);
        st.counters["guesses_answered"] = r.answered;
    });
}
BENCHMARK(BM_VoicePasswordGuesses)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PictureEndpointUnderTrickle(benchmark::State& state) {
    // The server allows 400 HTTP connections per address here; the counter keeps the longest probe
    // time seen during the trickle.
    measure(state, {{"http_max_connections_per_address", "400"}}, true,
            [](const THostileServer& s, benchmark::State& st) {
                st.counters["probe_longest_ms"] = trickleHttp(s).longestMs;
            });
}
BENCHMARK(BM_PictureEndpointUnderTrickle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

// Uses the shared entry, which sets AULORA_BIN when needed and runs every registered benchmark.
int main(int argc, char** argv) {
    return roomdbench::runBenchmarks(argc, argv);
}
