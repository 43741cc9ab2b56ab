// Seeking in a one-hour recording of a lesson, generated here: a talker's voice throughout (10 packets a second),
// a pencil stroke every 2 s with the pointer following it, a chat line every 15 s, a text object every minute and
// a new board every 10 minutes: about 55 000 records. It plays through the engine of the player window (the real
// participants, chat and boards with their paint boxes) without pacing:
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
#include "wire/MessageCodes.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace recording;
using namespace recording_testing;
using wire::code;
using wire::Msg;

namespace {

constexpr int kSeconds = 3600;

wire::Bytes pointer(int board, int x, int y) {
    wire::ByteWriter w;
    w.i32(board);
    w.i32(x);
    w.i32(y);
    w.u8(1);
    w.i32(0);
    return w.take();
}

const QString& hourFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        std::mt19937 rng(7);
        TRecordingBuilder b;
        b.roomEntry(0).add(code(Msg::msgParticipantList), 0, participantList({{7, "Teacher"}, {8, "Ann"}, {9, "Ben"}}));
        b.add(code(Msg::msgBoardList), 0, boardList(1, "Whiteboard"));
        int board = 1, object = 0;
        for (int tenth = 0; tenth < kSeconds * 10; ++tenth) {
            const double t = tenth / 10.0;
            b.voice(7, t, 325);
            if (tenth % 6000 == 5999) {
                ++board;
                b.add(code(Msg::msgBoardList), t, boardList(board, "Board " + std::to_string(board)));
                b.add(code(Msg::ShowBoard), t, wire::Bytes{std::uint8_t(board), 0, 0, 0});
            }
            if (tenth % 20 == 0) {
                std::vector<std::pair<int, int>> points;
                int x = int(rng() % 900) + 40, y = int(rng() % 650) + 40;
                for (int p = 0; p < 60; ++p)
                    points.emplace_back(x += int(rng() % 9) - 4, y += int(rng() % 9) - 4);
                b.add(code(Msg::BoardPointer), t, pointer(board, x, y), 7);
                b.add(code(Msg::PaintObjectUpdate), t, strokeUpdate(7, ++object, board, points), 7);
            }
            if (tenth % 150 == 0)
                b.chat(QStringLiteral("Line %1 of the lesson, about page %2").arg(tenth).arg(tenth % 97), t,
                       8 + tenth % 2);
            if (tenth % 600 == 300)
                b.add(code(Msg::PaintObjectUpdate), t,
                      textUpdate(7, ++object, board, QStringLiteral("Step %1").arg(tenth)), 7);
        }
        return b.writeTo(dir.filePath(QStringLiteral("hour.al7")));
    }();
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
