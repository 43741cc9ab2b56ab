// The HTTP proxy's reply over arbitrary bytes: any reply parses to a status and a reason from its first line.

#include "net/Base64.h"
#include "net/HttpProxyIOHandler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const net::HttpProxyReply parsed = net::parseHttpProxyReply(reply);
    if ((size > 0 && parsed.reason.size() > size) || parsed.reason.find('\n') != std::string::npos)
        std::abort();
    if (net::base64Encode(reply).size() != (size + 2) / 3 * 4)
        std::abort();
    return 0;
}
