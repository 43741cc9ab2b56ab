// Redraw and stream costs of a board of 10 000 freehand strokes of 50 points at 1024 x 768.
//   FullRedraw/<style>/<scale %>: the scene painted from scratch, all of it (what a change of board colour or
//     background costs);
//   ScaleChange/<style>: the scene alternately at 100 % and 66 % of the board's size, as the scaling buttons and
//     "Fit" change it; "first" is the first picture at the new scale (the old pixels scaled, the first portion of
//     tiles drawn), "complete" the time until every tile is drawn at the new scale;
//   SceneUnchanged / SceneAppendStroke / SceneMoveStroke: the board's model and a scene without any widget (what
//     playback, an exporter or a bot pays): the scene brought up to date with nothing changed, after one stroke
//     received on top, or after one in the middle moved;
//   WidgetRepaint / AppendStroke / MoveStroke: the same three through the paint box shown on screen, with Redraw()
//     and a synchronous repaint;
//   StreamWriteRead: every object written to its stream and read back.
// Times are wall-clock and CPU time of the whole process (tiles are drawn on the thread pool).

#include "whiteboard/BoardModel.h"
#include "whiteboard/BoardScene.h"
#include "whiteboard/ObjectStream.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "wire/Bytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

using namespace whiteboard;

namespace {

constexpr int kStrokes = 10000;
constexpr int kPoints = 50;
constexpr QSize kBoard(1024, 768);

enum Style { kPencil1, kPencil2, kHighlighter };

// Handwriting-like strokes: a random walk of short steps from a random start.
std::vector<QPoint> strokePoints(std::mt19937& rng) {
    std::vector<QPoint> points;
    QPoint p(static_cast<int>(rng() % 980) + 20, static_cast<int>(rng() % 720) + 20);
    for (int i = 0; i < kPoints; ++i) {
        p += QPoint(static_cast<int>(rng() % 9) - 3, static_cast<int>(rng() % 9) - 4);
        points.push_back(p);
    }
    return points;
}

std::unique_ptr<TPaintObject> stroke(std::mt19937& rng, int id, Style style, TPaintObjectOwner* owner) {
    auto o = std::make_unique<TPaintObject>(owner, id, 1);
    o->SetKind(style == kHighlighter ? TPaintObjectKind::pkHighlighter : TPaintObjectKind::pkPencil);
    o->InitStyle(style == kPencil1 ? 1 : style == kPencil2 ? 2 : 15, static_cast<TColor>(rng() & 0xFFFFFF), 0);
    o->SetPoints(strokePoints(rng));
    return o;
}

TPaintObjectList board(Style style, TPaintObjectOwner* owner = nullptr) {
    std::mt19937 rng(1);
    TPaintObjectList objects;
    for (int i = 0; i < kStrokes; ++i)
        objects.push_back(stroke(rng, i + 1, style, owner));
    return objects;
}

void setUpScene(TBoardScene& scene, double s) {
    scene.setSize(QSize(roundEven(kBoard.width() * s), roundEven(kBoard.height() * s)));
    scene.setScale(s, s);
}

void FullRedraw(benchmark::State& state) {
    const auto objects = board(static_cast<Style>(state.range(0)));
    const double s = state.range(1) / 100.0;
    TBoardScene scene;
    setUpScene(scene, s);
    scene.updateAll(objects);
    for (auto _ : state) {
        scene.invalidateAll();
        benchmark::DoNotOptimize(scene.updateAll(objects).constBits());
    }
}
BENCHMARK(FullRedraw)
    ->ArgsProduct({{kPencil1, kPencil2, kHighlighter}, {100, 66}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Alternates between 100 % and 66 %. The manual time is the wall time of the first picture; the counters give
// the wall and CPU time (all threads) of the first picture and of the complete one.
void ScaleChange(benchmark::State& state) {
    const auto objects = board(static_cast<Style>(state.range(0)));
    TBoardScene scene;
    setUpScene(scene, 1.0);
    scene.updateAll(objects);
    bool smaller = false;
    double firstMs = 0, completeMs = 0, firstCpuMs = 0, completeCpuMs = 0;
    for (auto _ : state) {
        smaller = !smaller;
        QElapsedTimer timer;
        timer.start();
        const double cpu = processCpuMs();
        setUpScene(scene, smaller ? 0.66 : 1.0);
        benchmark::DoNotOptimize(scene.update(objects).constBits());
        const double first = timer.nsecsElapsed() / 1e6;
        firstCpuMs += processCpuMs() - cpu;
        benchmark::DoNotOptimize(scene.updateAll(objects).constBits());
        completeMs += timer.nsecsElapsed() / 1e6;
        completeCpuMs += processCpuMs() - cpu;
        firstMs += first;
        state.SetIterationTime(first / 1000);
    }
    using benchmark::Counter;
    state.counters["first_ms"] = Counter(firstMs, Counter::kAvgIterations);
    state.counters["first_cpu_ms"] = Counter(firstCpuMs, Counter::kAvgIterations);
    state.counters["complete_ms"] = Counter(completeMs, Counter::kAvgIterations);
    state.counters["complete_cpu_ms"] = Counter(completeCpuMs, Counter::kAvgIterations);
}
BENCHMARK(ScaleChange)
    ->Arg(kPencil1)
    ->Arg(kHighlighter)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseManualTime();

// The board's model holding the strokes, as they arrive from the room.
struct BoardFixture {
    BoardFixture() {
        board->SetBoardLoaded(true);
        std::mt19937 rng(1);
        for (int i = 0; i < kStrokes; ++i) {
            const wire::Bytes bytes = stroke(rng, i + 1, kPencil2, nullptr)->toStream(false, -1);
            board->ApplyObject(bytes, 1, i + 1, false);
        }
    }
    std::shared_ptr<TBoardModel> board =
        std::make_shared<TBoardModel>(1, QDir::tempPath(), QStringLiteral("Bench"), kBoard.height(), kBoard.width(), 1);
};

// The model and a scene at the given percentage of the board's size, kept up to date as a paint box keeps its own.
struct SceneFixture : BoardFixture {
    explicit SceneFixture(int percent) {
        setUpScene(scene, percent / 100.0);
        QObject::connect(board.get(), &TBoardModel::objectChanged,
                         [this](const TPaintObject& o) { scene.objectInvalidated(o); });
        scene.updateAll(board->Objects());
    }
    TBoardScene scene;
};

// Counts the paint events a widget really gets, so a benchmark whose repaint paints nothing fails instead of
// reporting the cost of nothing.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A paint box shown on screen over the model, scaled to the given percentage of the board's design size.
struct BoxFixture : BoardFixture {
    explicit BoxFixture(int percent) : box(board) {
        box.installEventFilter(&counter);
        box.SetUpdateLock(false);
        box.SetScale(true);
        box.resize(roundEven(kBoard.width() * percent / 100.0), roundEven(kBoard.height() * percent / 100.0));
        box.show();
        // Until the window is exposed, repaint() paints nothing.
        if (!QTest::qWaitForWindowExposed(&box))
            std::abort();
        // A full redraw of so many strokes takes several portions.
        do {
            box.Redraw();
            box.repaint();
        } while (box.DrawingPending());
        counter.paints = 0;
    }
    // Every iteration must have painted the box once.
    void check(benchmark::State& state) const {
        if (counter.paints < state.iterations())
            state.SkipWithError("the paint box was not painted");
    }
    whiteboard::ui::TActivePaintBox box;
    PaintCounter counter;
};

void SceneUnchanged(benchmark::State& state) {
    SceneFixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.scene.update(f.board->Objects()).constBits());
}
BENCHMARK(SceneUnchanged)->Arg(100)->Arg(66)->Unit(benchmark::kMicrosecond);

void SceneAppendStroke(benchmark::State& state) {
    SceneFixture f(static_cast<int>(state.range(0)));
    std::mt19937 rng(2);
    int id = kStrokes;
    for (auto _ : state) {
        const wire::Bytes bytes = stroke(rng, ++id, kPencil2, nullptr)->toStream(false, -1);
        f.board->ApplyObject(bytes, 1, id, true);
        benchmark::DoNotOptimize(f.scene.update(f.board->Objects()).constBits());
    }
}
BENCHMARK(SceneAppendStroke)->Arg(100)->Arg(66)->Unit(benchmark::kMillisecond);

void SceneMoveStroke(benchmark::State& state) {
    SceneFixture f(static_cast<int>(state.range(0)));
    int step = 1;
    for (auto _ : state) {
        f.board->Objects()[kStrokes / 2]->MoveBy(step, step);
        step = -step;
        benchmark::DoNotOptimize(f.scene.update(f.board->Objects()).constBits());
    }
}
BENCHMARK(SceneMoveStroke)->Arg(100)->Arg(66)->Unit(benchmark::kMillisecond);

void WidgetRepaint(benchmark::State& state) {
    BoxFixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.box.Redraw();
        f.box.repaint();
    }
    f.check(state);
}
BENCHMARK(WidgetRepaint)->Arg(100)->Arg(66)->Unit(benchmark::kMillisecond);

void AppendStroke(benchmark::State& state) {
    BoxFixture f(static_cast<int>(state.range(0)));
    std::mt19937 rng(2);
    int id = kStrokes;
    for (auto _ : state) {
        const wire::Bytes bytes = stroke(rng, ++id, kPencil2, nullptr)->toStream(false, -1);
        f.board->ApplyObject(bytes, 1, id, true);
        f.box.repaint();
    }
    f.check(state);
}
BENCHMARK(AppendStroke)->Arg(100)->Arg(66)->Unit(benchmark::kMillisecond);

void MoveStroke(benchmark::State& state) {
    BoxFixture f(static_cast<int>(state.range(0)));
    int step = 1;
    for (auto _ : state) {
        f.board->Objects()[kStrokes / 2]->MoveBy(step, step);
        step = -step;
        f.box.Redraw();
        f.box.repaint();
    }
    f.check(state);
}
BENCHMARK(MoveStroke)->Arg(100)->Arg(66)->Unit(benchmark::kMillisecond);

void StreamWriteRead(benchmark::State& state) {
    const auto objects = board(kPencil2);
    std::size_t bytes = 0;
    for (auto _ : state) {
        wire::ByteWriter w(kStrokes * (110 + kPoints * 8));
        for (const auto& o : objects)
            o->WriteTo(w, false, -1);
        const wire::Bytes all = w.take();
        bytes = all.size();
        wire::ByteReader r(all);
        TPaintObjectData into;
        for (int i = 0; i < kStrokes; ++i)
            ObjectStream::read(r, into);
        benchmark::DoNotOptimize(into.Points.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(StreamWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
