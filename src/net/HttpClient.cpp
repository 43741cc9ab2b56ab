/*
 * Runs blocking HTTP transfers with libcurl in two styles. httpDownload builds its own handle with
 * the configured proxy and streams the body through onData into a TempFile. That file is renamed
 * over the destination only after a 200 answer; otherwise its destructor deletes it.
 * httpHeadStatus and httpStream share directTransfer, which connects without a proxy, follows
 * redirects and allows only http and https; httpStream hands each piece to onStreamData, which
 * appends it to the caller's descriptor and reports progress. initCurl runs libcurl's global setup
 * once, before any handle is made.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace net {

namespace {

/// A new file beside the destination that only this download writes; removed unless committed.
class TempFile {
public:
    // The name is dest + ".part-" + process id + "-" + a counter shared by all instances, so
    // threads of one process never pick the same name. Up to 100 names are tried while the error
    // is EEXIST; any other error stops at once.
    explicit TempFile(const std::string& dest) {
        static std::atomic<unsigned> counter{0};
        // O_EXCL: never reuse (or follow a link at) a name that is already there.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = dest + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_error = "Cannot create " + m_path + ": " + std::strerror(errno);
    }
    // Without a commit the partial file is removed, so every early return of httpDownload leaves
    // destPath as it was.
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

    // Loops until all n bytes are out, because write may take fewer; EINTR retries the call.
    bool write(const char* data, std::size_t n) {
        while (n > 0) {
            const ssize_t r = ::write(m_fd, data, n);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                m_error = "Cannot write " + m_path + ": " + std::strerror(errno);
                return false;
            }
            data += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }

    // m_fd is set to -1 before close, so the destructor never closes the descriptor twice. The
    // file sits in destPath's folder, so rename replaces destPath in one step. On failure the
    // destructor still unlinks the temporary file.
    bool commit(const std::string& dest) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 || ::rename(m_path.c_str(), dest.c_str()) != 0) {
            m_error = "Cannot store " + dest + ": " + std::strerror(errno);
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};

// Returning anything but n makes libcurl stop with CURLE_WRITE_ERROR, which httpDownload reports
// with the TempFile's message.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t n = size * count;
    return static_cast<TempFile*>(user)->write(data, n) ? n : 0;
}

// Setting values 1 to 3 map to SOCKS 4, 4A and 5 with the name resolved by the proxy. Any other
// value, 4 or more in the settings, means an HTTP proxy.
long curlProxyType(int socksVersion) {
    switch (socksVersion) {
    case 1:
        return CURLPROXY_SOCKS4;
    case 2:
        return CURLPROXY_SOCKS4A;
    case 3:
        return CURLPROXY_SOCKS5_HOSTNAME;
    default:
        return CURLPROXY_HTTP;
    }
}

void applyProxy(CURL* curl, const ProxySettings& proxy) {
    // Settings decide alone: the environment's http_proxy and no_proxy must not reroute or bypass them.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // An empty CURLOPT_PROXY turns any proxy off, including one from the environment. A version of
    // 0 or less also means a direct connection.
    if (!proxy.useProxy || proxy.socksVersion <= 0) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    // A bare IPv6 address such as ::1 becomes [::1]; an address already in brackets is kept as it
    // is.
    const bool ipv6 = proxy.host.find(':') != std::string::npos && proxy.host.front() != '[';
    const std::string host = ipv6 ? "[" + proxy.host + "]" : proxy.host;
    curl_easy_setopt(curl, CURLOPT_PROXY, host.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, curlProxyType(proxy.socksVersion));
    if (proxy.authentication) {
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    }
}

// curl_global_init must run before any handle is made and must not run in several threads at once;
// call_once gives both.
void initCurl() {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// A transfer of a recording: straight to the server, redirects followed, nothing but the web.
CurlHandle directTransfer(const std::string& url) {
    initCurl();
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // NOSIGNAL keeps libcurl from using signals, so the handle can run in worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    // Default settings have useProxy off, so applyProxy clears every proxy.
    ProxySettings none;
    applyProxy(c, none);
    return curl;
}

// progress is held by reference, and httpStream's caller keeps it alive for the whole transfer.
// written counts only bytes of a 200 body.
struct StreamTarget {
    int fd;
    const StreamProgress& progress;
    CURL* curl;
    std::int64_t written = 0;
    std::string error;
};

std::size_t onStreamData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<StreamTarget*>(user);
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    const std::size_t n = size * count;
    // The status is checked for each piece. The body of any other answer is dropped but reported
    // as taken, so libcurl does not stop on it, and the status is judged after the transfer.
    if (status != 200)
        return n;
    for (std::size_t done = 0; done < n;) {
        const ssize_t r = ::write(t->fd, data + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            t->error = std::string("Cannot write the recording: ") + std::strerror(errno);
            return 0;
        }
        done += std::size_t(r);
    }
    t->written += std::int64_t(n);
    // When progress returns false, libcurl aborts with a write error. error stays empty in that
    // case, so httpStream reports libcurl's own message.
    return t->progress(t->written) ? n : 0;
}

} // namespace

long httpHeadStatus(const std::string& url, int timeoutMs) {
    const CurlHandle curl = directTransfer(url);
    if (!curl)
        return 0;
    // NOBODY turns the request into a HEAD. Any libcurl failure, a timeout included, gives 0.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        return 0;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

HttpResult httpStream(const std::string& url, int fd, const StreamProgress& progress) {
    HttpResult result;
    const CurlHandle curl = directTransfer(url);
    if (!curl) {
        result.error = "Cannot start an HTTP transfer.";
        return result;
    }
    StreamTarget target{fd, progress, curl.get()};
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onStreamData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    // A transfer that stalls for a minute is over; one that moves may take as long as it needs.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode rc = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    if (rc != CURLE_OK)
        result.error = !target.error.empty() ? target.error : *curlError ? curlError : curl_easy_strerror(rc);
    else if (result.status != 200)
        result.error = "HTTP status " + std::to_string(result.status);
    result.ok = result.error.empty();
    return result;
}

HttpResult httpDownload(const std::string& url, const std::string& destPath, const ProxySettings& proxy,
                        int timeoutMs) {
    initCurl();
    HttpResult result;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = "Cannot start an HTTP transfer.";
        return result;
    }
    // The temporary file is created before any request, so nothing is fetched when it cannot be
    // made.
    TempFile file(destPath);
    if (!file.isOpen()) {
        result.error = file.error();
        return result;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The address comes from the server: nothing but the web may be fetched (no file:, no other schemes).
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_USERAGENT, kHttpUserAgent);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    // With FAILONERROR a status of 400 or more fails inside libcurl, with its message in
    // curlError. Other statuses besides 200, such as a 3xx that is not followed, are caught after
    // the transfer.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    if (timeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    applyProxy(c, proxy);

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    if (rc != CURLE_OK) {
        // A write error means onData refused a piece, so the file's own message explains it.
        result.error = rc == CURLE_WRITE_ERROR ? file.error() : *curlError ? curlError : curl_easy_strerror(rc);
        return result;
    }
    if (result.status != 200) {
        result.error = "HTTP status " + std::to_string(result.status);
        return result;
    }
    // Only here does the download replace destPath; every return above lets TempFile remove the
    // partial file.
    result.ok = file.commit(destPath);
    if (!result.ok)
        result.error = file.error();
    return result;
}

} // namespace net
