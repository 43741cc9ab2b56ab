/*
 * Starts aulora-roomd and other programs as child processes through posix_spawn, with stdout on a
 * pipe the parent reads and stderr appended to a file. runProgram runs a child to its end and
 * collects its stdout; TDemoFolder uses it with --init-demo to build a temporary data folder and
 * pull the accounts out of the printed lines. TRoomdProcess keeps a server running and learns its
 * two ports from its first two stdout lines. waitExit is where every child is reaped, with a
 * SIGKILL after its deadline, and it reports a death by signal as 128 + signal.
 */
#include "kit/RoomdProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the child inherits the test's own environment, AULORA_BIN included.
extern char** environ;

namespace roomdtest {

namespace {

using Clock = std::chrono::steady_clock;

// The child's pid and the read end of its stdout pipe; the caller owns both and must close out and
// reap pid.
struct TSpawned {
    pid_t pid;
    int out;
};

TSpawned spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& errFile) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the program the child execs; the dup2 below places the
    // write end on fd 1, and a duplicated descriptor does not carry the close-on-exec flag, so
    // stdout survives the exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // Opened in the child with O_APPEND, so a second process on the same log file adds to what the
    // first wrote.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string binary = program.string();
    // argv[0] is the binary path; the pointers refer into binary and args, which stay alive until
    // posix_spawn returns.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that reads on the read end see end of file once the child
    // closes its stdout or exits.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + binary);
    }
    return {pid, pipeFds[0]};
}

// One line of the child's stdout, or throws after the deadline or at its end.
std::string readLine(int fd, Clock::time_point deadline) {
    std::string line;
    char c;
    for (;;) {
        // Recomputed before every byte, so the whole line shares one deadline rather than each
        // byte getting its own wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            throw std::runtime_error("aulora-roomd printed no line in time");
        // A read of 0 bytes is end of file: the child closed stdout before ending the line.
        if (read(fd, &c, 1) != 1)
            throw std::runtime_error("aulora-roomd ended its output early");
        if (c == '\n')
            return line;
        line += c;
    }
}

int waitExit(pid_t pid, Clock::duration within) {
    const auto deadline = Clock::now() + within;
    int status = 0;
    // Polls every 5 ms without blocking; past the deadline the child gets SIGKILL and the blocking
    // waitpid reaps it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child killed by SIGTERM (15) gives 143; by SIGKILL (9), 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::filesystem::path makeTempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the path of the created
    // directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "roomd-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::uint16_t portAfter(const std::string& line, const std::string& prefix) {
    // rfind from position 0 is a starts-with test; "listening on 41234" with prefix "listening on
    // " gives 41234, and stoi throws when no number follows.
    if (line.rfind(prefix, 0) != 0)
        throw std::runtime_error("unexpected line from aulora-roomd: " + line);
    return static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

} // namespace

std::filesystem::path roomdBinary() {
    const char* bin = std::getenv("AULORA_BIN");
    // Without AULORA_BIN the binary is taken from the current directory.
    return std::filesystem::path(bin ? bin : ".") / "aulora-roomd";
}

TRunResult runRoomd(const std::vector<std::string>& args) {
    return runProgram(roomdBinary(), args, std::chrono::seconds(30));
}

TRunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::seconds timeout) {
    // The directory only holds the child's stderr file and is removed afterwards, so the program's
    // stderr is not kept.
    const auto tmp = makeTempDir();
    TSpawned s{};
    try {
        s = spawn(program, args, tmp / "stderr.log");
    } catch (...) {
        std::filesystem::remove_all(tmp);
        throw;
    }
    TRunResult result;
    char buf[4096];
    ssize_t n;
    // Stdout is drained to end of file before waiting, so the child never blocks on a full pipe;
    // the timeout counts from the end of its output.
    while ((n = read(s.out, buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<std::size_t>(n));
    close(s.out);
    result.exitCode = waitExit(s.pid, timeout);
    std::filesystem::remove_all(tmp);
    return result;
}

// m_dir is a "data" folder inside a fresh temporary directory; --init-demo creates it, and that
// temporary directory is what gets removed.
TDemoFolder::TDemoFolder() : m_dir(makeTempDir() / "data") {
    const auto r = runRoomd({"--init-demo", m_dir.string(), "--port", "0"});
    if (r.exitCode != 0) {
        // The destructor does not run for a constructor that throws.
        std::filesystem::remove_all(m_dir.parent_path());
        throw std::runtime_error("--init-demo failed");
    }
    std::istringstream lines(r.out);
    // Every line is kept as a link, but only a line that splits into exactly five comma fields
    // (host part, port, user, password, room part) yields an account, from fields 2 and 3.
    for (std::string line; std::getline(lines, line);) {
        m_links.push_back(line);
        // AUR7JOIN://host,port,user,password,room/
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, ',');)
            fields.push_back(f);
        if (fields.size() == 5)
            m_accounts.push_back({fields[2], fields[3]});
    }
}

TDemoFolder::~TDemoFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_dir.parent_path(), ec);
}

void TDemoFolder::setConfig(const std::string& key, const std::string& value) {
    const auto file = m_dir / "roomd.conf";
    std::ifstream in(file);
    std::ostringstream out;
    // Drops lines that start with "key " or "key=" and appends "key = value" at the end; for key
    // "port", "port = 5000" and "port=1" go while "ports = 2" stays. With no file yet, only the
    // new line is written.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) != 0 && line.rfind(key + "=", 0) != 0)
            out << line << "\n";
    out << key << " = " << value << "\n";
    // Closed before the ofstream below truncates the same file.
    in.close();
    std::ofstream(file) << out.str();
}

TRoomdProcess::TRoomdProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extraArgs)
    : m_logFile(dataDir / "roomd-stderr.log") {
    std::vector<std::string> args{dataDir.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // "--port 0" is added only when no extra arguments are given, so extraArgs must choose the
    // ports themselves.
    if (extraArgs.empty())
        args.insert(args.end(), {"--port", "0"});
    const auto s = spawn(roomdBinary(), args, m_logFile);
    m_pid = s.pid;
    m_out = s.out;
    try {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        // The server must print these two lines first and in this order, both within the one
        // 20-second deadline.
        m_port = portAfter(readLine(m_out, deadline), "listening on ");
        m_httpPort = portAfter(readLine(m_out, deadline), "http on ");
    } catch (...) {
        // A throwing constructor gets no destructor call, so the child is killed, reaped and its
        // pipe closed here.
        stop(SIGKILL);
        throw;
    }
}

TRoomdProcess::~TRoomdProcess() {
    stop(SIGTERM);
}

int TRoomdProcess::stop(int signal) {
    // After a previous stop the pid is -1, so a second stop, including the destructor's, sends
    // nothing and returns -1.
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal);
    const int code = waitExit(m_pid, std::chrono::seconds(10));
    m_pid = -1;
    close(m_out);
    return code;
}

std::size_t TRoomdProcess::residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

std::chrono::milliseconds TRoomdProcess::cpuTime() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The fields after the command name, which is in parentheses and may hold spaces: utime and stime are the
    // 12th and 13th of them.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    // Indices 11 and 12 are utime and stime in clock ticks; 150 + 50 ticks at 100 ticks per second
    // give 2000 ms.
    for (int i = 0; i < 13 && fields >> field; ++i)
        if (i >= 11)
            ticks += std::stoull(field);
    return std::chrono::milliseconds(ticks * 1000 / static_cast<unsigned long long>(sysconf(_SC_CLK_TCK)));
}

std::string TRoomdProcess::log() const {
    std::ifstream in(m_logFile);
    std::ostringstream s;
    // Reads the whole file as it is at the call; empty when nothing has been written yet.
    s << in.rdbuf();
    return s.str();
}

} // namespace roomdtest
