// A received board message through the real dispatcher and board collection into a board of 10 000 freehand
// strokes of 50 points at 1024 x 768. Board 1 is shown; board 2, the same strokes, is behind it:
//   ApplyChange/<board>: code 158 type 1 for one stroke (a different one each time, spread over the drawing
//     order); on board 2 the message path alone, on board 1 with the redraw of the area the stroke covered;
//   ApplyChangeAndPaint: on board 1, with the paint event that follows;
//   ApplyNewThenDelete/<board>: a new stroke on top (type 0), then its deletion (type 2): two messages;
//   ApplyChangeWithoutView: ApplyChange on board 1 of a client whose boards nothing shows (aulora-bot, an exporter).

#include "protocol/MessageCatalogue.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "wire/BoardRecords.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace whiteboard;
using protocol::Msg;

namespace {

constexpr int kStrokes = 10000;
constexpr int kPoints = 50;
constexpr int kSender = 7;

wire::Bytes strokeStream(std::mt19937& rng, QPoint shift = {}) {
    std::vector<QPoint> points;
    QPoint p(static_cast<int>(rng() % 980) + 20, static_cast<int>(rng() % 720) + 20);
    for (int i = 0; i < kPoints; ++i) {
        p += QPoint(static_cast<int>(rng() % 9) - 3, static_cast<int>(rng() % 9) - 4);
        points.push_back(p + shift);
    }
    TPaintObject o(nullptr, 1, kSender);
    o.SetKind(TPaintObjectKind::pkPencil);
    o.InitStyle(2, static_cast<TColor>(rng() & 0xFFFFFF), 0);
    o.SetPoints(std::move(points));
    return o.toStream(true, -1);
}

void writeObject(wire::ByteWriter& w, int type, int board, int objectId, const wire::Bytes& stream) {
    wire::ObjectRecord r;
    r.setUserId(kSender);
    r.setUpdateType(type);
    r.setBoardIndex(board);
    r.setObjectId(objectId);
    wire::writeBoardObject(w, r, stream);
}

struct Frame {
    wire::MessageHeader header;
    std::shared_ptr<const wire::Bytes> bytes;
};

Frame frame(Msg code, const wire::Bytes& payload) {
    auto h = wire::buildHeader(protocol::code(code), kSender, 1001);
    h.length = static_cast<std::int32_t>(payload.size());
    return {h, std::make_shared<const wire::Bytes>(wire::buildFrame(h, payload))};
}

Frame objectFrame(int type, int board, int objectId, const wire::Bytes& stream) {
    wire::ByteWriter w;
    writeObject(w, type, board, objectId, stream);
    return frame(Msg::PaintObjectUpdate, w.buffer());
}

// One client whose current board holds the strokes, shown in paint boxes or by nothing; each made once for all
// benchmarks.
struct Room {
    testing_support::SessionClient client{QString()};
    QWidget panel;
    TXAuloraWhiteBoards* boards = nullptr;

    explicit Room(bool shown) {
        std::unique_ptr<ui::TWhiteBoardBoxes> view;
        if (shown) {
            panel.resize(1100, 800);
            panel.show();
            view = std::make_unique<ui::TWhiteBoardBoxes>(&panel);
        }
        boards = &client.tdm().addSubsystem<TXAuloraWhiteBoards>(client.tdm(), std::move(view));
        for (int board : {1, 2}) {
            std::mt19937 rng(1);
            wire::BoardStateHead head;
            head.index = board;
            head.title = "Strokes";
            head.width = 1024;
            head.height = 768;
            head.objectCount = kStrokes;
            wire::ByteWriter w;
            head.write(w);
            for (int id = 1; id <= kStrokes; ++id)
                writeObject(w, 0, board, id, strokeStream(rng));
            dispatch(frame(Msg::BoardState, w.buffer()));
        }
        wire::ByteWriter show;
        show.i32(1);
        dispatch(frame(Msg::ShowBoard, show.buffer()));
        QCoreApplication::processEvents();
    }
    void dispatch(const Frame& f) { client.tdm().dispatcher().dispatch(f.header, f.bytes); }
    int objects(int board) const { return boards->FindByIndex(board)->ObjectsCount(); }
};

Room& room() {
    static Room* r = new Room(true);
    return *r;
}

Room& roomWithoutView() {
    static Room* r = new Room(false);
    return *r;
}

// Changes of strokes all over the drawing order, each stroke alternating between two places.
std::vector<Frame> changes(int board) {
    std::vector<Frame> frames;
    for (int i = 0; i < 64; ++i) {
        const int id = 1 + (i * 7919) % kStrokes;
        std::mt19937 same(static_cast<unsigned>(id));
        const wire::Bytes a = strokeStream(same);
        same.seed(static_cast<unsigned>(id));
        frames.push_back(objectFrame(1, board, id, a));
        frames.push_back(objectFrame(1, board, id, strokeStream(same, QPoint(15, 10))));
    }
    return frames;
}

void runChanges(benchmark::State& state, Room& r, int board, bool paint) {
    const std::vector<Frame> frames = changes(board);
    std::size_t i = 0;
    for (auto _ : state) {
        r.dispatch(frames[i++ % frames.size()]);
        if (paint)
            QCoreApplication::processEvents();
    }
    if (r.objects(board) != kStrokes)
        state.SkipWithError("the board lost or gained strokes");
}

void ApplyChange(benchmark::State& state) {
    runChanges(state, room(), static_cast<int>(state.range(0)), false);
}
BENCHMARK(ApplyChange)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

void ApplyChangeAndPaint(benchmark::State& state) {
    runChanges(state, room(), 1, true);
}
BENCHMARK(ApplyChangeAndPaint)->Unit(benchmark::kMicrosecond);

void ApplyNewThenDelete(benchmark::State& state) {
    Room& r = room();
    const int board = static_cast<int>(state.range(0));
    std::mt19937 rng(3);
    const Frame add = objectFrame(0, board, kStrokes + 1, strokeStream(rng));
    const Frame remove = objectFrame(2, board, kStrokes + 1, {});
    for (auto _ : state) {
        r.dispatch(add);
        r.dispatch(remove);
    }
    if (r.objects(board) != kStrokes)
        state.SkipWithError("the board lost or gained strokes");
}
BENCHMARK(ApplyNewThenDelete)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

void ApplyChangeWithoutView(benchmark::State& state) {
    runChanges(state, roomWithoutView(), 1, false);
}
BENCHMARK(ApplyChangeWithoutView)->Unit(benchmark::kMicrosecond);

} // namespace
