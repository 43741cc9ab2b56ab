#pragma once
// The head of an HTTP/1.x request as the picture endpoint reads it, and the answers it gives. Pure: bytes in,
// decisions out, so every malformed request can be tested and fuzzed without a socket.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

/// A request head longer than this is refused (431); a picture request needs a few hundred bytes.
inline constexpr std::size_t kMaxRequestHead = 8 * 1024;

struct THttpRequest {
    std::string method;
    /// The path, without any query.
    std::string path;
    /// Whether the client wants the connection kept for a further request.
    bool keepAlive = false;
    /// The Host and Range fields as they came (empty when absent).
    std::string host;
    std::string range;
};

enum class THeadCut {
    NeedMore, ///< no complete head yet
    Request,  ///< a complete head; headBytes says where it ends
    Bad,      ///< not a request this endpoint serves (400): the connection is closed after the answer
    TooLarge, ///< no end of the head within kMaxRequestHead (431)
};

/// Looks for one complete request head at the start of the bytes. A request with a body (a length or a transfer
/// coding) is Bad: nothing served here takes one, and reading past it could mistake its bytes for a request.
THeadCut cutRequestHead(std::string_view bytes, THttpRequest& request, std::size_t& headBytes);

struct THttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    /// Further header lines ("Name: value").
    std::vector<std::string> headers = {};
    /// A body sent from a file instead: fileLength bytes from fileOffset, read as they go out.
    std::filesystem::path file = {};
    std::uint64_t fileOffset = 0;
    std::uint64_t fileLength = 0;
};

/// Serves "/userimages/<1 to 10 digits>.jpg" from the pictures folder (GET and HEAD); only digits reach the file
/// name, so no request can name a file outside the folder. Anything else is 404 or 405.
THttpResponse answer(const THttpRequest& request, const std::filesystem::path& userImages);

/// The status line, the headers and, unless the request was HEAD, the body (not a file's: that follows).
std::string responseBytes(const THttpResponse& response, bool headOnly, bool keepAlive);

} // namespace roomd
