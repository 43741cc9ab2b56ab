// Video fan-out on the real server: one broadcaster and 20 viewers, each with a main and a video connection.
// Each iteration sends one frame and ends when all 20 viewers, pulling as the client does (code 112), hold it.

#include "BenchRoom.h"

#include "wire/VideoRecords.h"

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;
// Account 0 is the broadcaster and the only moderator; accounts 1 to 20 are the viewers, each
// holding a main connection and a video connection.
constexpr int kViewers = 20;

// Builds the stream description the broadcaster announces: a 160 × 120 RGB24 bitmap header marked
// as H264.
wire::Bytes description() {
    auto h = wire::BitmapInfoHeader::rgb24(160, 120);
    h.setCompression(wire::fourcc("H264"));
    const auto info = wire::VideoInfoRecord::describe(h, 10, 2);
    return wire::Bytes(info.raw().begin(), info.raw().end());
}

struct TVideoRoom {
    roomdbench::TBenchServer server{1, kViewers};
    std::unique_ptr<roomdtest::TRawClient> broadcaster;
    std::unique_ptr<roomdtest::TRawClient> camera;
    std::vector<std::unique_ptr<roomdtest::TRawClient>> mains;
    std::vector<std::unique_ptr<roomdtest::TRawClient>> viewers;
    std::unique_ptr<roomdbench::TFanIn> fanIn;

    // The order matters. The broadcaster joins and announces before any viewer does, and each
    // viewer's info request for that broadcaster is answered with status 0 before the viewer joins
    // the fan-in, so every inbox starts empty.
    TVideoRoom() {
        broadcaster = server.enter(0);
        camera = join(*broadcaster, wire::VideoBroadcaster);
        announce();
        std::vector<roomdtest::TRawClient*> pulling;
        for (std::size_t i = 1; i <= kViewers; ++i) {
            mains.push_back(server.enter(i));
            viewers.push_back(join(*mains.back(), wire::VideoViewer));
            wire::ByteWriter w;
            w.i32(broadcaster->userId());
            viewers.back()->sendFrame(wire::VideoInfoRequestCode, w.buffer());
            if (viewers.back()->readFrame().header.status != 0)
                std::abort();
            pulling.push_back(viewers.back().get());
        }
        fanIn = std::make_unique<roomdbench::TFanIn>(pulling);
    }

    // Opens a second connection to the same server and joins it for video on behalf of main's user
    // and room, in the given role.
    std::unique_ptr<roomdtest::TRawClient> join(const roomdtest::TRawClient& main, std::int32_t role) const {
        auto video = std::make_unique<roomdtest::TRawClient>(server.process->port());
        if (video->joinVideo(main.userId(), roomdtest::kFastPassword, main.room(), role).status != 0)
            std::abort();
        return video;
    }

    // The answer to an announcement comes after every frame sent before it: the server holds them.
    void announce() const {
        camera->sendFrame(wire::VideoInfoCode, description());
        if (camera->readHeader().status != 0)
            std::abort();
    }
};

TVideoRoom& room() {
    static TVideoRoom r;
    return r;
}

// Frame sizes: the default stream's average frame, and a 320 x 240 key frame.
void BM_VideoFanOutTo20(benchmark::State& state) {
    auto& r = room();
    // The record carries the key-frame flag and the data size, and that many 0x55 bytes follow it
    // in the same payload.
    wire::VideoFrameRecord record;
    record.setKeyFrame(true);
    record.setDataSize(std::int32_t(state.range(0)));
    wire::ByteWriter w;
    record.write(w);
    w.bytes(wire::Bytes(std::size_t(state.range(0)), 0x55));
    const wire::Bytes frame = w.take();
    roomdbench::TLatencies latencies;
    for (auto _ : state) {
        const auto sentAt = Clock::now();
        r.camera->sendFrame(wire::VideoFrameCode, frame);
        // Waiting for the announcement's answer ensures the server has taken in the frame before
        // any viewer pulls, so a pull cannot race ahead of it; this round trip is counted in the
        // latency.
        r.announce();
        for (auto& v : r.viewers)
            v->sendFrame(wire::VideoFrameRequestCode);
        // Waits for one reply per viewer to its pull; a reply with a nonzero status aborts the
        // run.
        r.fanIn->receive(1, wire::VideoFrameRequestCode, [&](std::size_t, const roomd::TFrame& f) {
            if (f.header.status != 0)
                std::abort();
            latencies.add(Clock::now() - sentAt);
        });
    }
    latencies.report(state);
    state.SetItemsProcessed(state.iterations() * kViewers);
    // The byte count includes the record header as well as the payload, since frame holds both.
    state.SetBytesProcessed(state.iterations() * kViewers * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_VideoFanOutTo20)->Arg(717)->Arg(8000)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return roomdbench::runBenchmarks(argc, argv);
}
