#include "LoadRun.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace load {

namespace {

using namespace std::chrono_literals;
using TSeconds = std::chrono::duration<double>;

constexpr auto kPoll = 10ms;
constexpr auto kJitterPeriod = 1ms;
constexpr auto kDrainLimit = 10s;

// Many clients need many descriptors: as many as the hard limit allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Runs the loop until the condition holds or the time is up; true when it held.
template <typename F>
bool runUntil(asio::io_context& io, F done, TClock::duration limit) {
    const auto end = TClock::now() + limit;
    while (!done()) {
        if (TClock::now() >= end)
            return false;
        io.run_for(kPoll);
    }
    return true;
}

// How late a thread that sleeps 1 ms at a time wakes up: the machine's own floor under any latency figure.
class TJitterProbe {
public:
    TJitterProbe() : m_thread([this] { run(); }) {}
    ~TJitterProbe() { stop(); }
    std::vector<std::uint32_t> stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return std::move(m_lateUs);
    }

private:
    void run() {
        auto next = TClock::now() + kJitterPeriod;
        while (!m_stop) {
            std::this_thread::sleep_until(next);
            const auto late = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - next).count();
            m_lateUs.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(late, 0)));
            next = std::max(next + kJitterPeriod, TClock::now());
        }
    }
    std::atomic<bool> m_stop{false};
    std::vector<std::uint32_t> m_lateUs;
    std::thread m_thread;
};

// Calls act() perSecond times a second from now until end (never for a rate of 0). A late tick is made up at
// once, so the rate holds on average however the loop is held up.
class TPacer {
public:
    TPacer(asio::io_context& io, double perSecond, TClock::time_point end, std::function<void()> act)
        : m_timer(io), m_end(end), m_act(std::move(act)) {
        if (perSecond <= 0)
            return;
        m_period = std::chrono::duration_cast<TClock::duration>(TSeconds(1.0 / perSecond));
        m_next = TClock::now();
        tick();
    }

private:
    void tick() {
        if (TClock::now() >= m_end)
            return;
        m_act();
        m_next += m_period;
        m_timer.expires_at(m_next);
        m_timer.async_wait([this](const asio::error_code& ec) {
            if (!ec)
                tick();
        });
    }

    asio::steady_timer m_timer;
    TClock::time_point m_end;
    std::function<void()> m_act;
    TClock::duration m_period{};
    TClock::time_point m_next;
};

double ms(std::vector<std::uint32_t>& v, double q) {
    return percentile(v, q) / 1000.0;
}

} // namespace

TServerSample sampleProcess(pid_t pid) {
    TServerSample s;
    if (pid <= 0)
        return s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces: utime and stime are 14 and 15.
    const auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            s.residentBytes = std::stoull(line.substr(6)) * 1024;
    return s;
}

TLoadReport runLoad(const TLoadOptions& options) {
    raiseDescriptorLimit();
    TLoadReport report;
    report.clients = static_cast<int>(options.accounts.size());
    TLoadStats& stats = report.stats;
    asio::io_context io(1);
    report.before = sampleProcess(options.serverPid);

    // The storm: every client connects at once.
    std::vector<std::shared_ptr<TLoadClient>> clients;
    std::map<std::int32_t, std::vector<TLoadClient*>> rooms;
    const auto stormStart = TClock::now();
    for (const TAccount& a : options.accounts) {
        auto c = std::make_shared<TLoadClient>(io, a, stats);
        asio::ip::tcp::endpoint server(asio::ip::make_address(a.host), a.port);
        c->start(server);
        rooms[a.room].push_back(c.get());
        clients.push_back(std::move(c));
    }
    report.rooms = static_cast<int>(rooms.size());
    runUntil(
        io, [&] { return stats.inRoom + stats.failed >= report.clients; },
        std::chrono::duration_cast<TClock::duration>(TSeconds(options.signInTimeoutSeconds)));
    report.signInSeconds = TSeconds(stats.lastJoin - stormStart).count();

    runUntil(
        io, [] { return false; }, std::chrono::duration_cast<TClock::duration>(TSeconds(options.settleSeconds)));
    report.idle = sampleProcess(options.serverPid);

    // Chat: each room's first member in the room says lines at the rate; everybody in the room listens.
    TJitterProbe jitter;
    const auto chatStart = TClock::now();
    const auto chatEnd = chatStart + std::chrono::duration_cast<TClock::duration>(TSeconds(options.chatSeconds));
    // The first member of each room in the room says the lines and draws the strokes; each goes to every
    // member in the room at that moment (strokes: but their drawer).
    const auto inRoom = [](const TLoadClient* c) { return c->state() == TLoadClient::TState::InRoom; };
    const auto eachRoom = [&](auto act) {
        for (auto& [room, members] : rooms) {
            const auto first = std::find_if(members.begin(), members.end(), inRoom);
            if (first != members.end())
                act(**first, std::count_if(members.begin(), members.end(), inRoom));
        }
    };
    TPacer lines(io, options.linesPerSecond, chatEnd, [&] {
        eachRoom([&](TLoadClient& talker, std::int64_t members) {
            stats.deliveriesExpected += members;
            talker.sayLine();
        });
    });
    TPacer strokes(io, options.strokesPerSecond, chatEnd, [&] {
        eachRoom([&](TLoadClient& drawer, std::int64_t members) {
            stats.strokeDeliveriesExpected += members - 1;
            drawer.drawStroke();
        });
    });
    runUntil(
        io, [&] { return TClock::now() >= chatEnd; }, chatEnd - chatStart + 1s);
    runUntil(
        io,
        [&] {
            return stats.deliveries >= stats.deliveriesExpected &&
                   stats.strokeDeliveries >= stats.strokeDeliveriesExpected;
        },
        kDrainLimit);
    report.chatSeconds = TSeconds(TClock::now() - chatStart).count();
    report.afterChat = sampleProcess(options.serverPid);
    auto late = jitter.stop();

    auto& lat = stats.latencyUs;
    report.latencyP50Ms = ms(lat, 0.50);
    report.latencyP90Ms = ms(lat, 0.90);
    report.latencyP99Ms = ms(lat, 0.99);
    report.latencyMaxMs = ms(lat, 1.0);
    report.jitterP50Ms = ms(late, 0.50);
    report.jitterP99Ms = ms(late, 0.99);
    report.jitterMaxMs = ms(late, 1.0);
    for (auto& c : clients)
        c->close();
    return report;
}

} // namespace load
