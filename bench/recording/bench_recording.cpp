// Seeking in a one-hour recording of a lesson, generated here (recording_testing::lesson): a talker's voice
// throughout (10 packets a second), a pencil stroke every 2 s with the pointer following it, a chat line every 15 s,
// a text object every minute and a new board every 10 minutes: about 55 000 records. It plays through the engine of the
// player window (the real participants, chat and boards with their paint boxes) without pacing:
//   PlayThrough: the whole hour once, the state saved every 1000 records on the way;
//   SeekAnywhere: a seek to a random record, from wherever the last one landed (the target: under 1 s);
//   SeekWithoutSavedStates: the same from a playback that saved nothing but the start, as when every seek
//     replayed from the first record.

#include "recording/RecordingKit.h"

#include "chat/ChatSession.h"
#include "platform/audio/FileAudio.h"
#include "recording/SessionPlayer.h"
#include "session/Participants.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace recording;
using namespace recording_testing;

namespace {

const QString& hourFile() {
    static QTemporaryDir dir;
    static const QString path = lesson({}).writeTo(dir.filePath(QStringLiteral("hour.al7")));
    return path;
}

// A playback client with the player window's cores and board view.
struct Viewer {
    explicit Viewer(std::uint32_t saveEvery) : client(hourFile()) {
        protocol::TDM& tdm = client.tdm();
        tdm.addSubsystem<session::TParticipants>(tdm);
        tdm.addSubsystem<chat::TChatSession>(tdm);
        tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm, std::make_unique<whiteboard::ui::TWhiteBoardBoxes>());
        auto source = TRecordingSource::open(hourFile(), false);
        player = std::make_unique<TSessionPlayer>(tdm, source, *readRecordingHeader(*source),
                                                  platform::makeFileAudioBackend({.paceFactor = 0.01}), saveEvery);
    }
    testing_support::SessionClient client;
    std::unique_ptr<TSessionPlayer> player;
};

void PlayThrough(benchmark::State& state) {
    for (auto _ : state) {
        Viewer v(TPlaybackCursor::kDefaultSaveEvery);
        v.player->playToEnd();
        state.counters["records"] = v.player->index();
        state.counters["saved_states"] = double(v.player->savedStates().count());
    }
}

void seekRandomly(benchmark::State& state, std::uint32_t saveEvery) {
    Viewer v(saveEvery);
    v.player->playToEnd();
    const std::uint32_t count = v.player->index();
    std::mt19937 rng(11);
    double worst = 0;
    for (auto _ : state) {
        const std::uint32_t target = rng() % (count + 1);
        const auto start = std::chrono::steady_clock::now();
        v.player->seek(target);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    state.counters["records"] = count;
}

void SeekAnywhere(benchmark::State& state) {
    seekRandomly(state, TPlaybackCursor::kDefaultSaveEvery);
}

void SeekWithoutSavedStates(benchmark::State& state) {
    seekRandomly(state, std::numeric_limits<std::uint32_t>::max());
}

} // namespace

BENCHMARK(PlayThrough)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SeekAnywhere)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(SeekWithoutSavedStates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
