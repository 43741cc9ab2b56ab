/*
 * Runs two logged-in members in one room. One sender thread alternates their numbered public
 * lines, and one reader thread per member matches each arriving line to its send time. The threads
 * share atomic arrays indexed by member and line: the sender writes send timestamps that the
 * readers load, and the readers set arrival flags that stop counts. The calls go in order:
 * construct (log in, enter, wait for the join notice), then start, then stop. stop joins the
 * sender, waits up to 5 s for deliveries, ends the readers and turns latencies into percentiles.
 */
#include "kit/HonestPair.h"

#include "wire/TextRecord.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace roomdtest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLineInterval = std::chrono::milliseconds(50);

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Uses the value at index floor(p × n), clamped to the last element. For 10 values, p 0.5 gives
// index 5 and p 0.99 gives index 9. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

std::string THonestReport::summary() const {
    char text[200];
    // snprintf truncates the summary at 199 characters.
    std::snprintf(text, sizeof text, "%d lines, %d of %d delivered, p50 %.1f ms, p99 %.1f ms, max %.1f ms%s", sent,
                  received, expected, p50Ms, p99Ms, maxMs, disconnected ? ", DISCONNECTED" : "");
    return text;
}

THonestPair::THonestPair(std::uint16_t port, const std::pair<std::string, std::string>& a,
                         const std::pair<std::string, std::string>& b, std::int32_t room)
    : m_sentAt(2 * kMaxLines), m_arrived(4 * kMaxLines) {
    m_members[0] = std::make_unique<TRawClient>(port);
    m_members[1] = std::make_unique<TRawClient>(port);
    for (int i = 0; i < 2; ++i) {
        const auto& [user, password] = i == 0 ? a : b;
        if (m_members[i]->login(user, password).status != 0)
            throw std::runtime_error("honest member " + user + " could not log in");
    }
    enter(room);
}

THonestPair::THonestPair(std::uint16_t port, const std::string& userA, const std::string& userB,
                         const std::string& password, std::int32_t room)
    : THonestPair(port, {userA, password}, {userB, password}, room) {}

THonestPair::~THonestPair() {
    if (m_sender.joinable())
        stop();
}

void THonestPair::enter(std::int32_t room) {
    // The second member enters only if the first succeeded.
    if (m_members[0]->enterRoom(room).header.status != 0 || m_members[1]->enterRoom(room).header.status != 0)
        throw std::runtime_error("honest members could not enter the room");
    // The first member sees the second come in.
    for (;;) {
        const auto f = m_members[0]->readFrame();
        if (f.header.command == 153 && f.header.userId == m_members[1]->userId())
            break;
    }
}

void THonestPair::start() {
    for (int i = 0; i < 2; ++i)
        m_readers[i] = std::thread([this, i] { readLoop(i); });
    m_sender = std::thread([this] { sendLoop(); });
}

// The members take turns, each saying a line every 50 ms.
void THonestPair::sendLoop() {
    auto next = Clock::now();
    // There are at most kMaxLines rounds, one line per member each; at 50 ms a round that is 200
    // s.
    for (int line = 0; !m_stopSending && line < kMaxLines; ++line) {
        for (int member = 0; member < 2; ++member) {
            TRawClient& c = *m_members[member];
            const std::string text = "honest " + std::to_string(member) + " " + std::to_string(line);
            const auto payload = chatPayload(c.userId(), 0, c.room(), std::u16string(text.begin(), text.end()), 0);
            // The timestamp is stored before the send so a reader never sees the line before its
            // time. The release store pairs with the acquire load in readLoop.
            m_sentAt[member * kMaxLines + line].store(nowNs(), std::memory_order_release);
            try {
                c.sendFrame(130, payload);
            } catch (const std::exception&) {
                m_disconnected = true;
                return;
            }
            // Only lines sent successfully are counted, so stop expects only those.
            m_sent[member] = line + 1;
            // The schedule advances 25 ms per member and sleeps until an absolute time, so each
            // member speaks every 50 ms without drift building up.
            next += kLineInterval / 2;
            std::this_thread::sleep_until(next);
        }
    }
}

void THonestPair::readLoop(int member) {
    TRawClient& c = *m_members[member];
    for (;;) {
        std::optional<TFrameIn> f;
        try {
            // The 100 ms wait lets the loop notice m_stopReading. A close, or a frame that starts
            // but doesn't finish in time, throws and marks the pair disconnected.
            f = c.tryReadFrame(100);
        } catch (const std::exception&) {
            m_disconnected = true;
            return;
        }
        if (!f) {
            if (m_stopReading)
                return;
            continue;
        }
        // Code 100 frames are dropped without being counted.
        if (f->header.command == 100)
            continue;
        int from = -1;
        int line = -1;
        if (f->header.command == 130) {
            wire::ByteReader r(f->payload);
            const std::u16string text16 = wire::TextRecord::read(r).utf16();
            // The text is narrowed character by character and must read "honest <member> <line>";
            // anything else leaves from at -1.
            std::istringstream words(std::string(text16.begin(), text16.end()));
            std::string word;
            if (!(words >> word >> from >> line) || word != "honest")
                from = -1;
        }
        // Frames that aren't honest lines, or whose numbers are out of range, are tallied by code
        // for this member.
        if (from < 0 || from > 1 || line < 0 || line >= kMaxLines) {
            ++m_otherFrames[member][f->header.command];
            continue;
        }
        const std::int64_t sentAt = m_sentAt[from * kMaxLines + line].load(std::memory_order_acquire);
        // Each latency list is written only by its own reader thread, and stop reads it after the
        // join.
        m_latenciesMs[member].push_back(static_cast<double>(nowNs() - sentAt) / 1e6);
        m_arrived[(member * 2 + from) * kMaxLines + line] = true;
    }
}

THonestReport THonestPair::stop() {
    m_stopSending = true;
    if (m_sender.joinable())
        m_sender.join();
    THonestReport report;
    report.sent = m_sent[0] + m_sent[1];
    // Every line is expected at both members, the sender included, so 30 lines sent means 60
    // expected.
    report.expected = 2 * report.sent;
    auto arrived = [&] {
        int n = 0;
        for (int member = 0; member < 2; ++member)
            for (int from = 0; from < 2; ++from)
                for (int line = 0; line < m_sent[from]; ++line)
                    n += m_arrived[(member * 2 + from) * kMaxLines + line] ? 1 : 0;
        return n;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The wait ends once everything has arrived, a connection has dropped, or 5 s have passed.
    while (arrived() < report.expected && !m_disconnected && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Readers return at their next empty 100 ms poll.
    m_stopReading = true;
    for (auto& t : m_readers)
        if (t.joinable())
            t.join();
    report.received = arrived();
    for (const auto& frames : m_otherFrames)
        for (const auto& [code, count] : frames)
            report.otherFrames[code] += count;
    report.disconnected = m_disconnected;
    // The percentiles cover both members' deliveries together.
    std::vector<double> all = m_latenciesMs[0];
    all.insert(all.end(), m_latenciesMs[1].begin(), m_latenciesMs[1].end());
    report.p50Ms = percentile(all, 0.5);
    report.p99Ms = percentile(all, 0.99);
    report.maxMs = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    return report;
}

} // namespace roomdtest
