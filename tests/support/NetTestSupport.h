#pragma once
// Loopback servers and real proxy processes for the network tests.

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

/// A TCP server on a loopback address and an ephemeral port; each connection runs the handler on a thread
/// of its own and is closed when the handler returns. Destruction shuts every open connection down, so
/// handlers blocked in a read return at once, and waits for them.
class LoopbackServer {
public:
    using Handler = std::function<void(int fd)>;

    explicit LoopbackServer(Handler handler, const std::string& address = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }

private:
    void acceptLoop();
    void stopAccepting();

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::condition_variable m_workerDone;
    std::vector<int> m_fds; ///< connections whose handler still runs
    bool m_accepting = true;
};

/// A file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

/// Reads until the blank line that ends an HTTP head (or the stream ends); returns what was read.
std::string readHttpHead(int fd);
bool sendAllBytes(int fd, const std::string& bytes);

/// Handlers: echo every byte back; say nothing and read nothing until closed.
LoopbackServer::Handler echoHandler();
LoopbackServer::Handler silentHandler();
/// A tiny HTTP server: files by path (origin or absolute form), 404 for the rest. Records each request head.
class HttpFiles {
public:
    explicit HttpFiles(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    LoopbackServer::Handler handler();
    std::vector<std::string> requests() const;

private:
    std::map<std::string, std::string> m_files;
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
};

/// The loopback address the proxies of a "firewalled" test connect out from (their outgoing argument); a
/// server that admits only this address is reachable through them and not directly.
inline constexpr const char* kProxyOutgoingAddress = "127.0.0.2";

/// Makes a listening socket drop every connection attempt that does not come from the source address, as a
/// firewall that silently drops packets would: the others time out. True when the filter is attached.
bool admitOnlyFrom(int listenFd, const char* sourceAddress);

/// A port that was free a moment ago.
int freePort();
/// The path of an installed program, searched in PATH and the sbin folders.
std::optional<std::string> findProgram(const std::string& name);

/// A temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A proxy server process in a process group of its own, started from argv with its output in a log file,
/// ready once its port accepts connections; ended with its whole group.
class ProxyProcess {
public:
    ProxyProcess() = default;
    ~ProxyProcess();
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    /// True once the process listens on 127.0.0.1:port; false when it exited or never listened.
    bool start(const std::vector<std::string>& argv, int port, const std::filesystem::path& logFile);
    void stop();
    std::string log() const;
    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::filesystem::path m_logFile;
};

/// The real proxies of the tests, each configured in a temporary folder. A start... function returns an
/// empty string when the proxy is up, else why not (missing program or failed start).
class Proxies {
public:
    /// danted: SOCKS 4 and 5, no authentication.
    std::string startDante();
    /// microsocks: SOCKS 5 with a user name and password. outgoing: the address its connections come from.
    std::string startMicrosocks(const std::string& user, const std::string& password, const std::string& outgoing = {});
    /// tinyproxy: HTTP proxy whose CONNECT is allowed to connectPort; Basic credentials required when user
    /// is not empty. outgoing: the address its connections come from.
    std::string startTinyproxy(int connectPort, const std::string& user = {}, const std::string& password = {},
                               const std::string& outgoing = {});
    /// A SOCKS 4/4A server built on Perl's IO::Socket::Socks (dante does not resolve 4A names); logs each
    /// request as "CONNECT host:port".
    std::string startSocks4a();

    ProxyProcess dante, microsocks, tinyproxy, socks4a;

private:
    std::string start(ProxyProcess& process, const std::string& program, std::vector<std::string> args,
                      const std::function<std::string(int port)>& config, const std::string& name);

    TempDir m_dir;
};

} // namespace nettest

/// In a gtest test: starts a proxy through one of the start... functions above; a proxy program that is not
/// installed skips the test, any other failure fails it.
#define START_OR_SKIP(expr)                                                                                            \
    do {                                                                                                               \
        const std::string why = (expr);                                                                                \
        if (why.find("not installed") != std::string::npos)                                                            \
            GTEST_SKIP() << why;                                                                                       \
        ASSERT_EQ(why, "");                                                                                            \
    } while (0)
