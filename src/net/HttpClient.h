#pragma once
// HTTP downloads (participant pictures, recordings) through the proxy settings.

#include "net/Proxy.h"

#include <atomic>
#include <functional>
#include <string>

namespace net {

/// Sent with every download.
inline constexpr const char* kHttpUserAgent = "Aulora Live Client/7.3 Jun-01-2011";

struct HttpResult {
    bool ok = false;
    long status = 0;   ///< HTTP status, 0 when no answer
    std::string error; ///< why it failed
};

/// Downloads an http or https url into destPath through the proxy settings (a SOCKS 5 proxy resolves the
/// name; an HTTP proxy gets credentials by Basic authentication). Only a 200 answer counts: the body goes
/// to a new file beside destPath that replaces destPath when complete, so a failed download leaves no new
/// file (an older file stays until a download succeeds). Redirects are not followed. Blocking; call from a
/// worker thread. timeoutMs bounds the whole transfer (0: no bound).
HttpResult httpDownload(const std::string& url, const std::string& destPath, const ProxySettings& proxy,
                        int timeoutMs = 30000);

/// The status a HEAD request for the url gets, redirects followed; 0 when nothing answered. Connects directly
/// (no proxy) and sends no user agent of its own. Only http and https. Blocking; timeoutMs bounds it.
long httpHeadStatus(const std::string& url, int timeoutMs = 15000);

/// Called as a streamed body arrives: bytes written so far. Return false to stop the transfer.
using StreamProgress = std::function<bool(std::int64_t written)>;

/// GETs the url (redirects followed, directly, no user agent of its own) and appends the body to the open file
/// descriptor as it arrives, calling progress after each piece. Only a 200 answer is written. Blocking; the
/// transfer ends when progress returns false.
HttpResult httpStream(const std::string& url, int fd, const StreamProgress& progress);

} // namespace net
