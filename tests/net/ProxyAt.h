#pragma once
// Proxy settings for a test proxy on loopback.

#include "net/Proxy.h"

#include <string>

inline net::ProxySettings proxyAt(int socksVersion, int port, const std::string& user = {},
                                  const std::string& password = {}) {
    net::ProxySettings p;
    p.useProxy = true;
    p.socksVersion = socksVersion;
    p.host = "127.0.0.1";
    p.port = port;
    p.authentication = !user.empty();
    p.userName = user;
    p.password = password;
    return p;
}
