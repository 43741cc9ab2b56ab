#pragma once
// HTTP downloads (participant pictures, recordings) through the proxy settings.

#include "net/Proxy.h"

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

} // namespace net
