// Exporting a one-hour lesson to a video, generated here (recording_testing::lesson): the teacher talks throughout
// (a 0.2 s GSM packet five times a second), a pencil stroke every second with the pointer following it (3600
// strokes, a new board every 10 minutes, so each board gathers 600), a chat line every 15 s and a text object
// every minute. aulora-export runs as a user runs it, at 1280 x 720 and 15 pictures a second; the figures are its
// time, how many times faster than real time that is (the target: over 12, under 5 minutes), and its peak memory
// (the target: under 500 MB).

#include "recording/RecordingKit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// AULORA_EXPORT_BENCH_SECONDS makes a shorter lesson, for a quick look.
const int kSeconds = qEnvironmentVariableIntValue("AULORA_EXPORT_BENCH_SECONDS") > 0
                         ? qEnvironmentVariableIntValue("AULORA_EXPORT_BENCH_SECONDS")
                         : 3600;

struct TUsage {
    double peakMegabytes = -1; ///< negative when the program failed
    double cpuSeconds = 0;
};

// Runs the program to its end, and what it took.
TUsage runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {double(usage.ru_maxrss) / 1024.0, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void ExportAnHour(benchmark::State& state) {
    QTemporaryDir dir;
    const QString recording =
        recording_testing::lesson({.seconds = kSeconds, .voiceEveryTenths = 2, .strokeEveryTenths = 10})
            .writeTo(dir.filePath(QStringLiteral("hour.al7")));
    const std::string program =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/aulora-export")).toStdString();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TUsage usage =
            runProgram({program, recording.toStdString(), dir.filePath(QStringLiteral("hour.mp4")).toStdString()});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (usage.peakMegabytes < 0) {
            state.SkipWithError("aulora-export failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["x_real_time"] = kSeconds / seconds;
        // The processor time it took, which other work on the machine does not stretch.
        state.counters["cpu_s"] = usage.cpuSeconds;
        state.counters["peak_MB"] = usage.peakMegabytes;
        state.counters["video_MB"] = double(QFileInfo(dir.filePath(QStringLiteral("hour.mp4"))).size()) / 1e6;
    }
}

} // namespace

BENCHMARK(ExportAnHour)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
