#pragma once
// Base64 (RFC 4648, with padding) for the proxy's Basic credentials.

#include <string>
#include <string_view>

namespace net {

/// The standard alphabet with "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);

} // namespace net
