/*
 * Loopback networking helpers for tests: a TCP server that hands each accepted socket to a handler
 * on its own detached thread, stock handlers (echo, silent, static HTTP files), a socket filter
 * that admits one IPv4 source, and starters for external proxy programs. LoopbackServer binds port
 * 0 and reads back the real port. freePort uses it to pick a port, which Proxies::start puts into
 * the arguments and a generated config before ProxyProcess forks the program into its own process
 * group. ProxyProcess waits until the port accepts connections, and stop() ends the whole group.
 */
#include "support/NetTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nettest {

namespace {

// Any ':' in the address selects IPv6. The result is a sockaddr_storage so that either family
// fits, and length receives the size to pass to bind or connect.
sockaddr_storage loopback(const std::string& address, int port, socklen_t& length) {
    sockaddr_storage storage{};
    if (address.find(':') != std::string::npos) {
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET6, address.c_str(), &a.sin6_addr);
        length = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(storage);
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        length = sizeof a;
    }
    return storage;
}

// Makes one connection attempt to the IPv4 loopback port; ProxyProcess::start polls this to learn
// when the proxy is listening.
bool canConnect(int port) {
    socklen_t length = 0;
    const sockaddr_storage a = loopback("127.0.0.1", port, length);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0;
    ::close(fd);
    return ok;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// Returns a file's bytes; a file that can't be opened yields an empty string.
std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Port 0 lets the kernel choose, and getsockname reads back the chosen port. Throws if socket,
// bind or listen fails. The accept thread starts last, once m_port is known.
LoopbackServer::LoopbackServer(Handler handler, const std::string& address) : m_handler(std::move(handler)) {
    socklen_t length = 0;
    const sockaddr_storage a = loopback(address, 0, length);
    m_listenFd = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&a), length) != 0 ||
        ::listen(m_listenFd, SOMAXCONN) != 0)
        throw std::runtime_error("cannot listen on " + address);
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    // The port sits in the family's own struct, so the bound family decides which field to read.
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// Stops accepting first, so no new fd joins m_fds. Then it shuts down every open connection to
// wake handlers blocked in recv or poll, and waits for each detached worker to remove its fd
// before the listening socket is closed.
LoopbackServer::~LoopbackServer() {
    stopAccepting();
    std::unique_lock guard(m_lock);
    for (const int fd : m_fds)
        ::shutdown(fd, SHUT_RDWR);
    m_workerDone.wait(guard, [this] { return m_fds.empty(); });
    ::close(m_listenFd);
}

// Only the first call shuts down and joins; later calls return at once.
void LoopbackServer::stopAccepting() {
    {
        std::lock_guard guard(m_lock);
        if (!m_accepting)
            return;
        m_accepting = false;
    }
    // shutdown() of a listening socket wakes the blocked accept().
    ::shutdown(m_listenFd, SHUT_RD);
    m_acceptThread.join();
}

// Takes m_lock after each accept, so a connection accepted while stopping is closed instead of
// handed to a worker; other failed accepts are retried.
void LoopbackServer::acceptLoop() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard guard(m_lock);
        if (!m_accepting) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        if (fd < 0)
            continue;
        // Like the room server: small answers leave at once instead of waiting for the client's ACK.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_fds.push_back(fd);
        // Detached: the destructor waits until every worker has taken its socket off m_fds.
        std::thread([this, fd] {
            // The handler runs without the lock and uses fd until it returns; after that the
            // worker removes fd from m_fds, closes it and wakes the destructor.
            m_handler(fd);
            std::lock_guard workerGuard(m_lock);
            std::erase(m_fds, fd);
            ::close(fd);
            m_workerDone.notify_all();
        }).detach();
    }
}

// Reads one byte at a time so that nothing past the blank line ending the head is consumed; on EOF
// or error it returns what it has, possibly without the terminator.
std::string readHttpHead(int fd) {
    std::string head;
    char c = 0;
    while (!head.ends_with("\r\n\r\n") && ::recv(fd, &c, 1, 0) == 1)
        head += c;
    return head;
}

// Loops because send may write only part of the bytes; MSG_NOSIGNAL makes a closed peer a failed
// return instead of SIGPIPE.
bool sendAllBytes(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

// Sends back each received chunk until the peer closes or a send fails.
LoopbackServer::Handler echoHandler() {
    return [](int fd) {
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            if (!sendAllBytes(fd, std::string(buf, static_cast<std::size_t>(n))))
                return;
    };
}

// Reads nothing and waits until the peer hangs up or the destructor's shutdown wakes the poll.
LoopbackServer::Handler silentHandler() {
    return [](int fd) {
        pollfd p{fd, POLLRDHUP, 0};
        ::poll(&p, 1, -1);
    };
}

// Records each request head, then serves the file whose path matches the request target, or a 404
// with body "not here"; each connection gets one answer.
LoopbackServer::Handler HttpFiles::handler() {
    return [this](int fd) {
        const std::string head = readHttpHead(fd);
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(head);
        }
        // "GET /a HTTP/1.1" from a client, "GET http://host:port/a HTTP/1.1" through a proxy.
        std::string target = head.substr(0, head.find("\r\n"));
        target = target.substr(target.find(' ') + 1);
        target = target.substr(0, target.find(' '));
        if (target.starts_with("http://"))
            target = target.substr(target.find('/', 7));
        const auto file = m_files.find(target);
        const std::string body = file == m_files.end() ? "not here" : file->second;
        sendAllBytes(fd, std::string(file == m_files.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body);
    };
}

// Returns a copy taken under the lock, since workers append to the list concurrently.
std::vector<std::string> HttpFiles::requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

bool admitOnlyFrom(int listenFd, const char* sourceAddress) {
    in_addr source{};
    // An address that inet_pton can't parse as IPv4 returns false without attaching any filter.
    if (::inet_pton(AF_INET, sourceAddress, &source) != 1)
        return false;
    // A classic socket filter sees the IPv4 header at SKF_NET_OFF: keep the packet when its source address
    // (offset 12) matches, drop it otherwise. On a listening socket that drops the SYN, so the connect times out.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_NET_OFF) + 12),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ntohl(source.s_addr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return ::setsockopt(listenFd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

// Binds a throwaway server on port 0 and returns its port after the server closes. Another process
// may take the port before the caller binds it, which Proxies::start retries.
int freePort() {
    LoopbackServer probe([](int) {});
    return probe.port();
}

// Searches PATH, then /usr/sbin, /sbin and /usr/bin, and returns the first executable found under
// that name; empty entries are skipped.
std::optional<std::string> findProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin";
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "aulora-net-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the path of the created directory.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Removes the directory and everything in it; the error_code overload keeps the destructor
    // from throwing.
    std::filesystem::remove_all(m_path, ignored);
}

ProxyProcess::~ProxyProcess() {
    stop();
}

// Stops any earlier process, then forks and execs argv[0] with stdin from /dev/null and output to
// logFile. It then polls for up to 10 seconds until port accepts connections. Returns false if
// fork fails, the child exits first, or time runs out; in that last case m_pid stays set, so
// stop() still ends the child.
bool ProxyProcess::start(const std::vector<std::string>& argv, int port, const std::filesystem::path& logFile) {
    stop();
    m_port = port;
    m_logFile = logFile;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Recorded before the fork so the child can tell whether the parent died before
    // PR_SET_PDEATHSIG took effect.
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls until exec. The proxy dies with the test process even when that one
        // crashes, and its group holds its children for stop().
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that already died would never send the death signal, so the child leaves.
        if (::getppid() != parent)
            ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (m_pid < 0)
        return false;
    ::setpgid(m_pid, m_pid); // also here, so that stop() finds the group whichever side runs first
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (canConnect(port))
            return true;
        int status = 0;
        // A child that exited, for example after execv failed with 127, is reaped here, and m_pid
        // is cleared so stop() leaves it alone.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sends SIGTERM to the group and allows up to 5 seconds to exit, then SIGKILLs the group and waits
// without a limit; m_pid <= 0 means nothing is running.
void ProxyProcess::stop() {
    if (m_pid <= 0)
        return;
    // The group: danted and the SOCKS 4A server fork a child per client.
    ::kill(-m_pid, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(m_pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Checked once more after the loop, because the deadline can end the loop before the child is
    // reaped.
    if (::waitpid(m_pid, &status, WNOHANG) == 0) {
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

std::string ProxyProcess::log() const {
    return readWholeFile(m_logFile);
}

// Returns an empty string on success, otherwise a reason. argv[0] becomes the program's full path,
// and the {port}, {config} and {pidfile} arguments are replaced anew on each attempt.
std::string Proxies::start(ProxyProcess& process, const std::string& program, std::vector<std::string> args,
                           const std::function<std::string(int port)>& config, const std::string& name) {
    const auto path = findProgram(program);
    if (!path)
        return program + " is not installed";
    args.insert(args.begin(), *path);
    const auto configFile = m_dir.path() / (name + ".conf");
    // The port was free a moment ago; another process may take it first, so try again with a new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = freePort();
        std::vector<std::string> argv;
        for (std::string a : args) {
            if (a == "{port}")
                a = std::to_string(port);
            else if (a == "{config}")
                a = configFile.string();
            else if (a == "{pidfile}")
                a = (m_dir.path() / (name + ".pid")).string();
            argv.push_back(a);
        }
        // The config is rewritten on each attempt because it holds that attempt's port.
        if (config)
            writeFile(configFile, config(port));
        if (process.start(argv, port, m_dir.path() / (name + ".log")))
            return {};
    }
    // After three failed attempts, the reason includes the last attempt's log.
    return name + " did not start: " + process.log();
}

std::string Proxies::startDante() {
    return start(
        dante, "danted", {"-f", "{config}", "-p", "{pidfile}"},
        [](int port) {
            return "logoutput: stderr\n"
                   "internal: 127.0.0.1 port = " +
                   std::to_string(port) +
                   "\n"
                   "external: 127.0.0.1\n"
                   "clientmethod: none\n"
                   "socksmethod: none\n"
                   "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                   "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n command: connect\n log: connect\n}\n";
        },
        "danted");
}

// The user and password go on the command line; outgoing, when given, is passed with -b.
std::string Proxies::startMicrosocks(const std::string& user, const std::string& password,
                                     const std::string& outgoing) {
    std::vector<std::string> args{"-i", "127.0.0.1", "-p", "{port}", "-u", user, "-P", password};
    if (!outgoing.empty())
        args.insert(args.end(), {"-b", outgoing});
    return start(microsocks, "microsocks", args, {}, "microsocks");
}

// Tinyproxy runs with -d and a generated config that allows CONNECT only to connectPort. It adds
// BasicAuth when user is not empty and Bind when outgoing is given.
std::string Proxies::startTinyproxy(int connectPort, const std::string& user, const std::string& password,
                                    const std::string& outgoing) {
    return start(
        tinyproxy, "tinyproxy", {"-d", "-c", "{config}"},
        [=](int port) {
            std::string text = "Port " + std::to_string(port) +
                               "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Info\nMaxClients 20\n"
                               "ConnectPort " +
                               std::to_string(connectPort) + "\n";
            if (!user.empty())
                text += "BasicAuth " + user + " " + password + "\n";
            if (!outgoing.empty())
                text += "Bind " + outgoing + "\n";
            return text;
        },
        "tinyproxy");
}

// Checks first that perl and IO::Socket::Socks load. The script is taken from AULORA_SOURCE if
// that is set, otherwise from the build's source directory.
std::string Proxies::startSocks4a() {
    const auto perl = findProgram("perl");
    if (!perl || std::system((*perl + " -MIO::Socket::Socks -e 1 2>/dev/null").c_str()) != 0)
        return "Perl's IO::Socket::Socks (libio-socket-socks-perl) is not installed";
    const char* source = std::getenv("AULORA_SOURCE");
    const std::string script =
        std::string(source ? source : AULORA_TEST_SOURCE_DIR) + "/tests/support/socks4a_server.pl";
    return start(socks4a, "perl", {script, "{port}"}, {}, "socks4a");
}

} // namespace nettest
