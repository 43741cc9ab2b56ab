#pragma once
// Runs the real aulora-roomd binary for tests and benchmarks: a demo data folder made by --init-demo, and a
// serving process on ephemeral loopback ports.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace roomdtest {

/// $AULORA_BIN/aulora-roomd.
std::filesystem::path roomdBinary();

struct TRunResult {
    int exitCode = -1;
    std::string out;
};
/// Runs aulora-roomd with the arguments to its end (at most 30 s) and returns its exit code and stdout.
TRunResult runRoomd(const std::vector<std::string>& args);
/// Runs a program to its end (killed after the timeout) and returns its exit code and stdout.
TRunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      std::chrono::seconds timeout);

struct TAccountLink {
    std::string userName;
    std::string password;
};

/// A temporary data folder made by --init-demo; removed with the object.
class TDemoFolder {
public:
    TDemoFolder();
    ~TDemoFolder();
    TDemoFolder(const TDemoFolder&) = delete;
    TDemoFolder& operator=(const TDemoFolder&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    /// The lines --init-demo printed.
    const std::vector<std::string>& links() const { return m_links; }
    /// moderator, participant1, participant2, parsed from the links.
    const TAccountLink& account(std::size_t i) const { return m_accounts.at(i); }
    /// Replaces (or adds) one line of the configuration file.
    void setConfig(const std::string& key, const std::string& value);

private:
    std::filesystem::path m_dir;
    std::vector<std::string> m_links;
    std::vector<TAccountLink> m_accounts;
};

/// aulora-roomd serving a folder with --port 0 (or with extraArgs instead, which must make it listen on
/// ephemeral ports); stopped with SIGTERM when destroyed.
class TRoomdProcess {
public:
    explicit TRoomdProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extraArgs = {});
    ~TRoomdProcess();
    TRoomdProcess(const TRoomdProcess&) = delete;
    TRoomdProcess& operator=(const TRoomdProcess&) = delete;

    std::uint16_t port() const { return m_port; }
    std::uint16_t httpPort() const { return m_httpPort; }
    pid_t pid() const { return m_pid; }
    /// The process's resident memory now, from /proc.
    std::size_t residentBytes() const;
    /// Processor time the process has used so far, user and system together.
    std::chrono::milliseconds cpuTime() const;
    /// Sends the signal and waits (at most 10 s) for the exit; returns the exit code, or 128 + signal when the
    /// process was killed by one.
    int stop(int signal);
    /// What the server wrote to stderr so far.
    std::string log() const;

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::filesystem::path m_logFile;
    std::uint16_t m_port = 0;
    std::uint16_t m_httpPort = 0;
};

} // namespace roomdtest
