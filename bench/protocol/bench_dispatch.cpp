// Frames per second through the reader thread, the blocking hand-over to the main thread and the dispatcher.

#include "protocol/Dispatcher.h"
#include "protocol/ReaderThread.h"
#include "support/SocketPairHandler.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// Frames reach the handler through the reader thread's hand-over to the main thread. The loop
// below therefore keeps running processEvents until all kBatch frames have been counted.
void BM_ReaderToDispatch(benchmark::State& state) {
    const std::size_t payload = static_cast<std::size_t>(state.range(0));
    constexpr int kBatch = 200;
    testing_support::SocketPair pair;
    net::TcpClient client;
    client.setIOHandler(testing_support::makeSocketPairHandler(pair));
    client.connect(1000);

    protocol::Dispatcher dispatcher;
    int handled = 0;
    // Only code 130 is registered, which is the code every frame in the batch carries.
    dispatcher.registerHandler(130, [&](const protocol::Message&) { ++handled; });
    protocol::TReaderThread reader(
        client, [&](const wire::MessageHeader& h, std::shared_ptr<const wire::Bytes> f) { dispatcher.dispatch(h, f); },
        {});
    reader.start();

    // Every frame in the batch is identical: the header plus payload bytes of 0x11. With range
    // 1024, the batch is 200 such frames.
    auto h = wire::buildHeader(130, 1, 1);
    h.length = static_cast<std::int32_t>(payload);
    wire::Bytes batch;
    for (int i = 0; i < kBatch; ++i) {
        const auto f = wire::buildFrame(h, wire::Bytes(payload, 0x11));
        batch.insert(batch.end(), f.begin(), f.end());
    }
    for (auto _ : state) {
        handled = 0;
        // The writes happen on a separate thread because the main thread must stay free to pump
        // events for the hand-over while a large batch is still being written.
        std::thread feeder([&] { pair.peerWrite(batch.data(), batch.size()); });
        while (handled < kBatch)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        feeder.join();
    }
    // The reader is stopped before the dispatcher, client and pair it refers to are destroyed.
    reader.stop();
    state.SetItemsProcessed(state.iterations() * kBatch);
    // The byte count includes the frame headers, not only the payload.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}
BENCHMARK(BM_ReaderToDispatch)->Arg(0)->Arg(1024)->Arg(65536)->UseRealTime();

} // namespace
