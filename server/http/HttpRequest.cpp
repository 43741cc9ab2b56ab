/*
 * Parses an HTTP/1.x request head, answers picture requests and turns an answer into response
 * bytes, all from plain strings with no socket. cutRequestHead finds the blank line that ends the
 * head, checks the request line, reads the fields it cares about and fills the THttpRequest.
 * answer uses only the method and path to serve a picture held in memory. responseBytes writes the
 * status line and headers; it appends the body only when the response has no file, so a file body
 * must be sent after these bytes by the caller.
 */
#include "server/http/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace roomd {

namespace {

// Pictures are small; anything larger is not served rather than read into memory.
constexpr std::uintmax_t kMaxPictureBytes = 16 * 1024 * 1024;

// Compares byte by byte in ASCII; the cast to unsigned char keeps std::tolower defined for bytes
// above 127.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Plain substring search, so "Connection: keep-alive, close" contains "close". A word longer than
// the text never enters the loop and gives false.
bool containsNoCase(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Only upper-case letters count, so "get" or "M-SEARCH" makes the request Bad.
bool isToken(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
}

// Any status not listed is sent with the reason "Error".
std::string_view reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

THeadCut cutRequestHead(std::string_view bytes, THttpRequest& request, std::size_t& headBytes) {
    const auto end = bytes.find("\r\n\r\n");
    // Without a terminator the caller waits for more, until the buffer itself reaches
    // kMaxRequestHead.
    if (end == std::string_view::npos)
        return bytes.size() >= kMaxRequestHead ? THeadCut::TooLarge : THeadCut::NeedMore;
    // A terminator found too late is still TooLarge: with the blank line starting at 8190, 8194 >
    // 8192.
    if (end + 4 > kMaxRequestHead)
        return THeadCut::TooLarge;
    headBytes = end + 4;
    std::string_view head = bytes.substr(0, end);

    const auto lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    const auto sp1 = line.find(' ');
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Requires exactly two spaces: "GET /a" and "GET /a HTTP/1.1 x" are both Bad. A double space
    // leaves the target empty, which the next check refuses.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return THeadCut::Bad;
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty() || target.front() != '/' || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return THeadCut::Bad;

    // HTTP/1.1 defaults to keep-alive and 1.0 to close. Connection fields are applied in order, so
    // the last one wins, and within one value "close" is checked before "keep-alive".
    bool keepAlive = version == "HTTP/1.1";
    while (!head.empty()) {
        const auto next = head.find("\r\n");
        const std::string_view field = head.substr(0, next);
        head = next == std::string_view::npos ? std::string_view() : head.substr(next + 2);
        const auto colon = field.find(':');
        // A line without a colon, or with an empty name, makes the whole head Bad. Host or Range
        // fields read before that line may already be stored in request.
        if (colon == std::string_view::npos || colon == 0)
            return THeadCut::Bad;
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = trim(field.substr(colon + 1));
        // Content-Length is accepted only as the exact text "0"; any Transfer-Encoding field is
        // Bad.
        if (equalsNoCase(name, "Content-Length") ? value != "0" : equalsNoCase(name, "Transfer-Encoding"))
            return THeadCut::Bad;
        // A repeated Host or Range field overwrites the earlier one.
        if (equalsNoCase(name, "Host"))
            request.host = std::string(value);
        else if (equalsNoCase(name, "Range"))
            request.range = std::string(value);
        if (equalsNoCase(name, "Connection")) {
            if (containsNoCase(value, "close"))
                keepAlive = false;
            else if (containsNoCase(value, "keep-alive"))
                keepAlive = true;
        }
    }
    request.method = std::string(method);
    // The query is dropped: "/userimages/7.jpg?x=1" becomes "/userimages/7.jpg".
    request.path = std::string(target.substr(0, target.find('?')));
    request.keepAlive = keepAlive;
    return THeadCut::Request;
}

THttpResponse answer(const THttpRequest& request, const std::filesystem::path& userImages) {
    if (request.method != "GET" && request.method != "HEAD")
        return {405, "text/plain", "Method Not Allowed\n"};
    constexpr std::string_view kPrefix = "/userimages/";
    constexpr std::string_view kSuffix = ".jpg";
    const std::string_view path = request.path;
    if (!path.starts_with(kPrefix) || !path.ends_with(kSuffix))
        return {404, "text/plain", "Not Found\n"};
    // The prefix ends in '/' and the suffix starts with '.', so a path that passed both checks has
    // at least 16 characters and this subtraction cannot wrap; "/userimages/.jpg" leaves no digits
    // and gets 404.
    const std::string_view digits = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    // Leading zeros are kept, so "007.jpg" and "7.jpg" name different files.
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {404, "text/plain", "Not Found\n"};
    const auto file = userImages / (std::string(digits) + ".jpg");
    std::error_code ec;
    // A missing file, a file that is not regular, a file over 16 MiB and any filesystem error all
    // give 404.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxPictureBytes || ec)
        return {404, "text/plain", "Not Found\n"};
    std::ifstream in(file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), {});
    // Reaching end of file is normal; any other stream failure gives 404 rather than a partial
    // picture.
    if (!in.good() && !in.eof())
        return {404, "text/plain", "Not Found\n"};
    return {200, "image/jpeg", std::move(body)};
}

std::string responseBytes(const THttpResponse& response, bool headOnly, bool keepAlive) {
    // For HEAD this is still the full body length, because headOnly only leaves out the body
    // bytes.
    const std::uint64_t length = response.file.empty() ? response.body.size() : response.fileLength;
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reason(response.status)) +
                      "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string(length) +
                      "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n";
    // Extra headers are copied as given, each followed by CRLF.
    for (const auto& header : response.headers)
        out += header + "\r\n";
    out += "\r\n";
    if (!headOnly && response.file.empty())
        out += response.body;
    return out;
}

} // namespace roomd
