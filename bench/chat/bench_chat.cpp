// Chat costs that grow with the room: recognising emoticons in a line, filling a page with a room's history,
// and writing a full page as RTF.

#include "chat/ChatPages.h"
#include "chat/Emoticons.h"
#include "chat/RtfWriter.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

const QString kLine = QStringLiteral("Could everybody check the slide on page 4 :-) I think the figure there is wrong "
                                     "LOL, or is it me? O :-) see you after the break ;-)");

void BM_SplitEmoticons(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(chat::splitEmoticons(kLine));
    state.SetBytesProcessed(state.iterations() * kLine.size() * 2);
}
BENCHMARK(BM_SplitEmoticons);

// A history reply of MaxChatSize bytes holds roughly 150 lines of this length.
void BM_FillPage(benchmark::State& state) {
    for (auto _ : state) {
        chat::TChatPages pages;
        pages.setShowTiming(true);
        for (int i = 0; i < state.range(0); ++i)
            pages.addChatLine(0, QStringLiteral("Participant %1").arg(i % 20), false, true, chat::kColorOtherLine,
                              kLine);
        benchmark::DoNotOptimize(pages.findPage(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillPage)->Arg(150)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PageToRtf(benchmark::State& state) {
    chat::TChatPages pages;
    for (int i = 0; i < state.range(0); ++i)
        pages.addChatLine(0, QStringLiteral("Participant"), false, true, chat::kColorOtherLine, kLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(chat::documentToRtf(*pages.findPage(0)));
}
BENCHMARK(BM_PageToRtf)->Arg(150)->Unit(benchmark::kMillisecond);

} // namespace
