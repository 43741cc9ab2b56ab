#pragma once
// HTTP downloads (participant pictures, recordings) through the proxy settings.

#include "net/Proxy.h"

#include <string>

namespace net {

struct HttpResult {
    bool ok = false;
    long status = 0;   ///< HTTP status, 0 when no answer
    std::string error; ///< why it failed
};

/// Downloads url into destPath. A failed download leaves no file at destPath (an older file stays until a
/// download succeeds). Blocking; call from a worker thread. timeoutMs bounds the whole transfer.
HttpResult httpDownload(const std::string& url, const std::string& destPath, const ProxySettings& proxy,
                        int timeoutMs = 30000);

} // namespace net
