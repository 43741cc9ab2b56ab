#include "server/config/ServerConfig.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace roomd {

namespace {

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

std::uint64_t number(std::string_view value, std::uint64_t max, int line) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() || v > max)
        fail(line, "expected a number up to " + std::to_string(max) + ", got '" + std::string(value) + "'");
    return v;
}

std::vector<std::uint16_t> portList(std::string_view value, int line) {
    std::vector<std::uint16_t> ports;
    while (!value.empty()) {
        const auto comma = value.find(',');
        ports.push_back(static_cast<std::uint16_t>(number(trim(value.substr(0, comma)), 65535, line)));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    if (ports.empty())
        fail(line, "at least one port is needed");
    return ports;
}

std::string fileName(std::string_view value, int line, bool mayBeEmpty) {
    if ((value.empty() && mayBeEmpty) || isPlainFileName(value))
        return std::string(value);
    fail(line, "'" + std::string(value) + "' is not a plain file name inside the data folder");
}

} // namespace

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

TServerConfig TServerConfig::parse(std::string_view text) {
    TServerConfig c;
    int lineNo = 0;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        const std::string_view line = trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            fail(lineNo, "expected key = value");
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        constexpr auto kMaxSeconds = std::uint64_t(24) * 3600;
        if (key == "ports")
            c.ports = portList(value, lineNo);
        else if (key == "http_port")
            c.httpPort = static_cast<std::uint16_t>(number(value, 65535, lineNo));
        else if (key == "listen_address")
            c.listenAddress = std::string(value);
        else if (key == "max_queue_bytes")
            c.maxQueueBytes = number(value, std::numeric_limits<std::uint32_t>::max(), lineNo);
        else if (key == "max_boards")
            c.maxBoards = number(value, 10000, lineNo);
        else if (key == "ping_interval_seconds")
            c.pingInterval = std::chrono::seconds(number(value, kMaxSeconds, lineNo));
        else if (key == "handshake_timeout_seconds")
            c.handshakeTimeout = std::chrono::seconds(number(value, kMaxSeconds, lineNo));
        else if (key == "database")
            c.database = fileName(value, lineNo, false);
        else if (key == "user_images")
            c.userImages = fileName(value, lineNo, false);
        else if (key == "startup_file")
            c.startupFile = fileName(value, lineNo, true);
        else
            fail(lineNo, "unknown key '" + std::string(key) + "'");
    }
    if (c.maxQueueBytes < 64 * 1024)
        throw TConfigError("max_queue_bytes must be at least 65536");
    if (c.maxBoards == 0)
        throw TConfigError("max_boards must be at least 1");
    if (c.pingInterval.count() == 0 || c.handshakeTimeout.count() == 0)
        throw TConfigError("intervals must be at least one second");
    return c;
}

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
    out << "# aulora-roomd configuration. File names are inside the data folder.\n";
    out << "ports = ";
    for (std::size_t i = 0; i < ports.size(); ++i)
        out << (i ? ", " : "") << ports[i];
    out << "\nhttp_port = " << httpPort << "\nlisten_address = " << listenAddress
        << "\nmax_queue_bytes = " << maxQueueBytes << "\nmax_boards = " << maxBoards
        << "\nping_interval_seconds = " << pingInterval.count()
        << "\nhandshake_timeout_seconds = " << handshakeTimeout.count() << "\ndatabase = " << database
        << "\nuser_images = " << userImages << "\nstartup_file = " << startupFile << "\n";
    return out.str();
}

} // namespace roomd
