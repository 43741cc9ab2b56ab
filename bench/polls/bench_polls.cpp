// A poll in a large room: every participant's answer arriving at the poller, with and without the results window
// (its rows, totals and chart) following each one.

#include "polls/PollResults.h"
#include "polls/ui/ResultsWindow.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<protocol::ParticipantInfo> room(int count) {
    std::vector<protocol::ParticipantInfo> people;
    for (int i = 1; i <= count; ++i)
        people.push_back({i, QStringLiteral("Participant %1").arg(i), i == 1 ? 1000 : 0});
    return people;
}

void answerAll(polls::TPollResults& results, const std::vector<protocol::ParticipantInfo>& people) {
    results.reset(QStringLiteral("Ready?"));
    for (const auto& p : people)
        if (p.id != 1)
            results.addAnswer(p.id, 1 + p.id % 3, people, 1);
}

void BM_AnswersArrive(benchmark::State& state) {
    const auto people = room(int(state.range(0)));
    polls::TPollResults results;
    for (auto _ : state)
        answerAll(results, people);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnswersArrive)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_AnswersArriveWithTheResultsWindow(benchmark::State& state) {
    const auto people = room(int(state.range(0)));
    polls::TPollResults results;
    polls::ui::TfrmPollresults window(results);
    window.resize(460, 480);
    window.show();
    for (auto _ : state) {
        answerAll(results, people);
        window.chart()->grab(); // the chart as painted once the answers are in
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnswersArriveWithTheResultsWindow)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
