// Voice fan-out on the real server: one talker and 20 listeners, each with a main and a voice connection. Each
// iteration sends one packet and ends when all 20 listeners hold it as code 27.

#include "BenchRoom.h"

#include "wire/VoiceRecords.h"

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListeners = 20;

struct TVoiceRoom {
    roomdbench::TBenchServer server{1, kListeners};
    std::unique_ptr<roomdtest::TRawClient> talker;
    std::unique_ptr<roomdtest::TRawClient> talkerVoice;
    std::vector<std::unique_ptr<roomdtest::TRawClient>> mains;
    std::vector<std::unique_ptr<roomdtest::TRawClient>> voices;
    std::unique_ptr<roomdbench::TFanIn> fanIn;

    TVoiceRoom() {
        talker = server.enter(0);
        talkerVoice = join(*talker);
        talker->sendFrame(6);
        while (talker->readFrame().header.command != 6) {
        }
        std::vector<roomdtest::TRawClient*> listeners;
        for (std::size_t i = 1; i <= kListeners; ++i) {
            mains.push_back(server.enter(i));
            voices.push_back(join(*mains.back()));
            listeners.push_back(voices.back().get());
        }
        fanIn = std::make_unique<roomdbench::TFanIn>(listeners);
    }

    std::unique_ptr<roomdtest::TRawClient> join(const roomdtest::TRawClient& main) const {
        auto voice = std::make_unique<roomdtest::TRawClient>(server.process->port());
        if (voice->joinVoice(main.userId(), roomdtest::kFastPassword, main.room()).status != 0)
            std::abort();
        return voice;
    }
};

TVoiceRoom& room() {
    static TVoiceRoom r;
    return r;
}

// Packet sizes: half a second of GSM 6.10 (the default codec), and of 16 kHz PCM.
void BM_VoiceFanOutTo20(benchmark::State& state) {
    auto& r = room();
    const wire::Bytes audio(static_cast<std::size_t>(state.range(0)), 0x55);
    roomdbench::TLatencies latencies;
    for (auto _ : state) {
        const auto sentAt = Clock::now();
        r.talkerVoice->sendFrame(wire::VoicePacketCode, audio);
        r.fanIn->receive(1, wire::ForwardedVoiceCode,
                         [&](std::size_t, const roomd::TFrame&) { latencies.add(Clock::now() - sentAt); });
    }
    latencies.report(state);
    state.SetItemsProcessed(state.iterations() * kListeners);
    state.SetBytesProcessed(state.iterations() * kListeners * static_cast<std::int64_t>(audio.size()));
}
BENCHMARK(BM_VoiceFanOutTo20)->Arg(812)->Arg(16000)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return roomdbench::runBenchmarks(argc, argv);
}
