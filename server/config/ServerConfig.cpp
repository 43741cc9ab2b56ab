/*
 * Reads and writes the key = value configuration text. parse walks the text line by line, dropping
 * '#' comments and blank lines. It looks each key up first in the kNumberKeys table (bounds plus
 * get and set accessors), then among limit_ traffic classes, then among the port, address and
 * file-name keys; any other key is an error. Errors carry the 1-based line number, and load() adds
 * the file name in front. toText writes every field back, the same table driving the numeric keys,
 * so parsing and writing stay in step.
 */
#include "server/config/ServerConfig.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace roomd {

namespace {

// Only space, tab and CR are stripped; CR so that files with CRLF line ends parse.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

[[noreturn]] void fail(int line, const std::string& what) {
    throw TConfigError("line " + std::to_string(line) + ": " + what);
}

// from_chars on an unsigned type takes no sign, so "-1" and "+1" fail, as does "12abc" through the
// end check; overflow fails through ec.
std::uint64_t number(std::string_view value, std::uint64_t max, int line) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() || v > max)
        fail(line, "expected a number up to " + std::to_string(max) + ", got '" + std::string(value) + "'");
    return v;
}

// Whitespace- or comma-separated parts of a value.
std::vector<std::string_view> parts(std::string_view value) {
    // Example: "80, 81  82" gives "80", "81", "82"; runs of separators produce empty parts, which
    // are dropped.
    std::vector<std::string_view> out;
    while (!value.empty()) {
        const auto end = value.find_first_of(", \t");
        const auto part = trim(value.substr(0, end));
        if (!part.empty())
            out.push_back(part);
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
    }
    return out;
}

std::vector<std::uint16_t> portList(std::string_view value, int line) {
    std::vector<std::uint16_t> ports;
    for (const auto part : parts(value))
        ports.push_back(static_cast<std::uint16_t>(number(part, 65535, line)));
    if (ports.empty())
        fail(line, "at least one port is needed");
    return ports;
}

// mayBeEmpty is true only for startup_file; fail() never returns, so no return follows it.
std::string fileName(std::string_view value, int line, bool mayBeEmpty) {
    if ((value.empty() && mayBeEmpty) || isPlainFileName(value))
        return std::string(value);
    fail(line, "'" + std::string(value) + "' is not a plain file name inside the data folder");
}

// "messages/s burst bytes/s burst-bytes", each at least 1.
TRate rate(std::string_view value, int line) {
    // Example: "100 200 100000 200000"; each value is at most the uint32 maximum, which a double
    // holds exactly.
    const auto p = parts(value);
    if (p.size() != 4)
        fail(line, "expected four numbers: messages per second, burst, bytes per second, burst bytes");
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    TRate r;
    double* fields[] = {&r.messagesPerSecond, &r.burstMessages, &r.bytesPerSecond, &r.burstBytes};
    for (std::size_t i = 0; i < 4; ++i) {
        *fields[i] = static_cast<double>(number(p[i], kMax, line));
        if (*fields[i] < 1)
            fail(line, "rates and bursts must be at least 1");
    }
    return r;
}

// One day, 86400 seconds; empty_room_seconds allows 365 times that.
constexpr auto kMaxSeconds = std::uint64_t(24) * 3600;

// Every plain number of the file: its key, its bounds, and the field it sets.
struct TNumberKey {
    const char* name;
    std::uint64_t min;
    std::uint64_t max;
    std::uint64_t (*get)(const TServerConfig&);
    void (*set)(TServerConfig&, std::uint64_t);
};

// The lambdas capture nothing, so they convert to the plain function pointers TNumberKey holds.
#define AULORA_COUNT_KEY(key, lo, hi, field)                                                                           \
    TNumberKey {                                                                                                       \
        key, lo, hi, [](const TServerConfig& c) -> std::uint64_t { return c.field; },                                  \
            [](TServerConfig& c, std::uint64_t v) { c.field = v; }                                                     \
    }
// Seconds keys start at 1, so no interval or timeout can be set to zero.
#define AULORA_SECONDS_KEY(key, hi, field)                                                                             \
    TNumberKey {                                                                                                       \
        key, 1, hi, [](const TServerConfig& c) -> std::uint64_t { return c.field.count(); },                           \
            [](TServerConfig& c, std::uint64_t v) { c.field = std::chrono::seconds(v); }                               \
    }

constexpr std::uint64_t kMaxCount = 100000000;
// The order of this table is the order in which toText() writes the numeric keys.
const TNumberKey kNumberKeys[] = {
    AULORA_COUNT_KEY("max_queue_bytes", 64 * 1024, std::numeric_limits<std::uint32_t>::max(), maxQueueBytes),
    AULORA_COUNT_KEY("max_boards", 1, 10000, maxBoards),
    AULORA_COUNT_KEY("room_max_objects", 1, kMaxCount, roomMaxObjects),
    AULORA_COUNT_KEY("room_max_board_bytes", 64 * 1024, std::uint64_t(1) << 40, roomMaxBoardBytes),
    AULORA_SECONDS_KEY("ping_interval_seconds", kMaxSeconds, pingInterval),
    AULORA_SECONDS_KEY("handshake_timeout_seconds", kMaxSeconds, handshakeTimeout),
    AULORA_SECONDS_KEY("frame_timeout_seconds", kMaxSeconds, frameTimeout),
    AULORA_SECONDS_KEY("empty_room_seconds", 365 * kMaxSeconds, emptyRoomTimeout),
    AULORA_SECONDS_KEY("breakout_idle_seconds", kMaxSeconds, breakoutIdle),
    AULORA_COUNT_KEY("max_connections", 1, kMaxCount, admission.maxConnections),
    AULORA_COUNT_KEY("max_connections_per_address", 1, kMaxCount, admission.maxPerAddress),
    AULORA_COUNT_KEY("max_unauthenticated", 1, kMaxCount, admission.maxUnauthenticated),
    AULORA_COUNT_KEY("max_unauthenticated_per_address", 1, kMaxCount, admission.maxUnauthenticatedPerAddress),
    AULORA_COUNT_KEY("sign_in_queue", 1, kMaxCount, signInQueue),
    AULORA_COUNT_KEY("sign_in_queue_per_address", 1, kMaxCount, signInQueuePerAddress),
    // libsodium's bounds: 8 KiB up to 4 TiB of memory, at least one pass.
    AULORA_COUNT_KEY("password_memory_kib", 8, std::uint64_t(1) << 32, passwordCost.memoryKiB),
    AULORA_COUNT_KEY("password_passes", 1, 100, passwordCost.passes),
    AULORA_COUNT_KEY("http_max_connections", 1, kMaxCount, httpMaxConnections),
    AULORA_COUNT_KEY("http_max_connections_per_address", 1, kMaxCount, httpMaxConnectionsPerAddress),
    // A transfer carries at most 2 GiB.
    AULORA_COUNT_KEY("max_file_mb", 1, 2047, maxFileMb),
    AULORA_COUNT_KEY("max_room_mb", 1, kMaxCount, maxRoomMb),
};

#undef AULORA_COUNT_KEY
#undef AULORA_SECONDS_KEY

} // namespace

// string_view can hold an embedded NUL, which would cut the name short once passed to the file
// system, so it is refused.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A key given twice takes its last value, since each line simply assigns.
TServerConfig TServerConfig::parse(std::string_view text) {
    TServerConfig c;
    int lineNo = 0;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        // '#' anywhere begins a comment, so no value can contain '#'.
        const std::string_view line = trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        // Only the first '=' splits the line; any later '=' stays in the value.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            fail(lineNo, "expected key = value");
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        const auto numeric = std::find_if(std::begin(kNumberKeys), std::end(kNumberKeys),
                                          [&](const TNumberKey& k) { return key == k.name; });
        TTraffic traffic{};
        if (numeric != std::end(kNumberKeys)) {
            const std::uint64_t v = number(value, numeric->max, lineNo);
            if (v < numeric->min)
                fail(lineNo, std::string(key) + " must be at least " + std::to_string(numeric->min));
            numeric->set(c, v);
        } else if (key.starts_with("limit_") && trafficFromName(key.substr(6), traffic)) {
            c.traffic[traffic] = rate(value, lineNo);
        } else if (key == "ports") {
            c.ports = portList(value, lineNo);
        } else if (key == "http_port") {
            // Accepts 0, an ephemeral port, as does each entry of ports.
            c.httpPort = static_cast<std::uint16_t>(number(value, 65535, lineNo));
        } else if (key == "listen_address") {
            c.listenAddress = std::string(value);
        } else if (key == "database") {
            c.database = fileName(value, lineNo, false);
        } else if (key == "user_images") {
            c.userImages = fileName(value, lineNo, false);
        } else if (key == "library") {
            c.library = fileName(value, lineNo, false);
        } else if (key == "startup_file") {
            c.startupFile = fileName(value, lineNo, true);
        } else {
            fail(lineNo, "unknown key '" + std::string(key) + "'");
        }
    }
    return c;
}

// Binary mode keeps CR bytes, which trim() then removes.
TServerConfig TServerConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw TConfigError("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parse(text.str());
    } catch (const TConfigError& e) {
        throw TConfigError(file.string() + ", " + e.what());
    }
}

std::string TServerConfig::toText() const {
    std::ostringstream out;
    out << "# aulora-roomd configuration (see server/README.md). File names are inside the data folder.\n";
    out << "ports = ";
    for (std::size_t i = 0; i < ports.size(); ++i)
        out << (i ? ", " : "") << ports[i];
    out << "\nhttp_port = " << httpPort << "\nlisten_address = " << listenAddress << "\ndatabase = " << database
        << "\nuser_images = " << userImages << "\nlibrary = " << library << "\nstartup_file = " << startupFile << "\n";
    for (const auto& key : kNumberKeys)
        out << key.name << " = " << key.get(*this) << "\n";
    out << "# limit_<class> = messages per second, burst, bytes per second, burst bytes\n";
    // whole() truncates; rate() stores only whole numbers, so a parsed value is written back
    // unchanged.
    for (std::size_t i = 0; i < kTrafficClasses; ++i) {
        const TRate& r = traffic.rates[i];
        const auto whole = [](double v) { return static_cast<std::uint64_t>(v); };
        out << "limit_" << trafficName(static_cast<TTraffic>(i)) << " = " << whole(r.messagesPerSecond) << " "
            << whole(r.burstMessages) << " " << whole(r.bytesPerSecond) << " " << whole(r.burstBytes) << "\n";
    }
    return out.str();
}

} // namespace roomd
