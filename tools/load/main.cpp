// aulora-load: many scripted members from one process against a running aulora-roomd.
//   aulora-load LINKS [--clients N] [--rate LINES/S] [--strokes STROKES/S] [--seconds S] [--settle S]
//               [--server-pid PID] [--markdown FILE]
// LINKS holds join links, one a line (what aulora-roomd --add-users prints). Exits 0 when every client got
// into its room and no line or stroke was lost, 1 otherwise, 2 on a bad command line.

#include "LoadRun.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: aulora-load LINKS [--clients N] [--rate LINES/S] [--strokes STROKES/S] "
                               "[--seconds S] [--settle S] [--server-pid PID] [--markdown FILE]\n";

bool number(std::string_view s, double& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    load::TLoadOptions options;
    double clients = 0, pid = 0;
    std::string markdownFile;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        bool ok = true;
        if (arg == "--clients")
            ok = number(value, clients);
        else if (arg == "--rate")
            ok = number(value, options.linesPerSecond) && options.linesPerSecond > 0;
        else if (arg == "--strokes")
            ok = number(value, options.strokesPerSecond);
        else if (arg == "--seconds")
            ok = number(value, options.chatSeconds);
        else if (arg == "--settle")
            ok = number(value, options.settleSeconds);
        else if (arg == "--server-pid")
            ok = number(value, pid);
        else if (arg == "--markdown")
            markdownFile = value;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "aulora-load: bad argument %s %s\n%s", argv[i], value, kUsage);
            return 2;
        }
        ++i;
    }
    options.serverPid = static_cast<pid_t>(pid);
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "aulora-load: cannot read %s\n", argv[1]);
        return 2;
    }
    for (std::string line; std::getline(in, line);) {
        load::TAccount a;
        if (load::parseJoinLink(line, a))
            options.accounts.push_back(std::move(a));
    }
    if (clients > 0 && clients < static_cast<double>(options.accounts.size()))
        options.accounts.resize(static_cast<std::size_t>(clients));
    if (options.accounts.empty()) {
        std::fprintf(stderr, "aulora-load: no join links in %s\n", argv[1]);
        return 2;
    }
    const load::TLoadReport report = load::runLoad(options);
    std::fputs(report.text().c_str(), stdout);
    if (!markdownFile.empty())
        std::ofstream(markdownFile) << report.markdown();
    const bool whole = report.stats.inRoom == report.clients && report.lost() == 0 && report.strokesLost() == 0;
    return whole ? 0 : 1;
}
