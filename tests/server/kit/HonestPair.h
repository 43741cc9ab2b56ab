#pragma once
// Two honest members in one room, each saying a numbered public line every 50 ms while something else goes on
// (an attack), and measuring what arrives: every line must reach both of them (the sender gets its own back),
// and soon. For the hostile-peer tests and their benchmark.

#include "kit/RawClient.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace roomdtest {

struct THonestReport {
    /// Lines both sent, and deliveries expected (each line to both members).
    int sent = 0;
    int expected = 0;
    int received = 0;
    /// A member's connection ended during the run.
    bool disconnected = false;
    /// Frames other than the honest lines (and pings) that reached a member, by code: what an attack got through.
    std::map<std::uint16_t, int> otherFrames;
    /// From the send to the arrival, over every delivery.
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;

    int lost() const { return expected - received; }
    std::string summary() const;
};

class THonestPair {
public:
    /// Logs both accounts in (from 127.0.0.1) and takes them into the room; the join notices are read.
    THonestPair(std::uint16_t port, const std::string& userA, const std::string& userB, const std::string& password,
                std::int32_t room);
    THonestPair(std::uint16_t port, const std::pair<std::string, std::string>& a,
                const std::pair<std::string, std::string>& b, std::int32_t room);
    ~THonestPair();

    /// Starts the lines.
    void start();
    /// Stops the lines, waits (at most 5 s) for those on their way and reports.
    THonestReport stop();

private:
    static constexpr int kMaxLines = 4000;

    void enter(std::int32_t room);
    void sendLoop();
    void readLoop(int member);

    std::unique_ptr<TRawClient> m_members[2];
    /// Send times per member and line, in steady-clock nanoseconds; 0 = not sent.
    std::vector<std::atomic<std::int64_t>> m_sentAt;
    std::vector<std::atomic<bool>> m_arrived;
    std::vector<double> m_latenciesMs[2];
    std::map<std::uint16_t, int> m_otherFrames[2];
    std::atomic<int> m_sent[2]{0, 0};
    std::atomic<bool> m_stopSending{false};
    std::atomic<bool> m_stopReading{false};
    std::atomic<bool> m_disconnected{false};
    std::thread m_sender;
    std::thread m_readers[2];
};

} // namespace roomdtest
