/*
 * Serves the recordings folder over HTTP. answerRecordings claims paths under /recordings: the
 * folder itself gets an HTML list of finished recordings, and a recording name gets its file, with
 * at most one byte range. The list's links use the request's Host header when it is a plain host
 * with an optional numeric port; otherwise they use the fallback host and the server's port. File
 * responses carry the path, offset and length, not the bytes, so the caller does the reading.
 */
#include "server/recording/RecordingHttp.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace roomd {

namespace {

// A host name, an IPv4 address or a bracketed IPv6 address.
bool plainHost(std::string_view host) {
    // Length is capped at 255. A bracketed host must end in ']' and hold only hex digits, ':' and
    // '.'. Any other host is limited to letters, digits, '.', '-' and '_', so quotes, slashes and
    // spaces never reach the links built from it.
    if (host.empty() || host.size() > 255)
        return false;
    if (host.front() == '[')
        return host.back() == ']' && std::all_of(host.begin() + 1, host.end() - 1, [](unsigned char c) {
                   return std::isxdigit(c) || c == ':' || c == '.';
               });
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

constexpr const char* kRecordingType = "application/x-al7session";

std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Rejects empty text, trailing characters and values beyond 64 bits, which from_chars reports
    // as out of range. So "12a" and "" are not numbers.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

THttpResponse recordingFile(const THttpRequest& request, const TRecordingFolder& folder, std::string_view name) {
    const auto info = folder.find(name);
    if (!info)
        return {404, "text/plain", "Not Found\n"};
    // Without a Range header, the whole file goes out with 200 from offset 0. Accept-Ranges tells
    // clients that ranges are served.
    THttpResponse r{200, kRecordingType, {}, {"Accept-Ranges: bytes"}, folder.dir() / info->fileName, 0, info->bytes};
    if (request.range.empty())
        return r;
    bool satisfiable = true;
    const auto range = byteRange(request.range, info->bytes, satisfiable);
    // A malformed range comes back as nullopt with satisfiable still true and is ignored, so the
    // whole file is sent. Only a well-formed range outside the file gives 416, which names the
    // size.
    if (!satisfiable)
        return {
            416, "text/plain", "Range Not Satisfiable\n", {"Content-Range: bytes */" + std::to_string(info->bytes)}};
    if (range) {
        r.status = 206;
        r.fileOffset = range->first;
        r.fileLength = range->second;
        // Content-Range ends are inclusive: offset 100, length 100 of a 1000-byte file is bytes
        // 100-199/1000.
        r.headers.push_back("Content-Range: bytes " + std::to_string(range->first) + "-" +
                            std::to_string(range->first + range->second - 1) + "/" + std::to_string(info->bytes));
    }
    return r;
}

bool digits(std::string_view text) {
    // Up to five digits, enough for any port; the value itself is not range-checked.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

std::string listenHost(const std::string& listenAddress) {
    // A wildcard address cannot be linked to, so loopback stands in. Any other address containing
    // ':' is IPv6 and gets brackets, so ::1 becomes [::1].
    if (listenAddress == "0.0.0.0" || listenAddress == "::")
        return "127.0.0.1";
    return listenAddress.find(':') != std::string::npos ? "[" + listenAddress + "]" : listenAddress;
}

std::string linkHost(std::string_view hostHeader, std::string_view fallbackHost, std::uint16_t port) {
    const std::string ownPort = ":" + std::to_string(port);
    const auto colon = hostHeader.rfind(':');
    // A ':' is the port separator only when no ']' follows it. In [::1]:8080 the last ':' precedes
    // 8080; in [::1] it sits inside the brackets.
    const bool hasPort = colon != std::string_view::npos && hostHeader.find(']', colon) == std::string_view::npos;
    const std::string_view host = hasPort ? hostHeader.substr(0, colon) : hostHeader;
    if (!plainHost(host) || (hasPort && !digits(hostHeader.substr(colon + 1))))
        return std::string(fallbackHost) + ownPort;
    // A valid Host header keeps its own port, the one the client reached. Without one, the
    // server's port is appended.
    return hasPort ? std::string(hostHeader) : std::string(host) + ownPort;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> byteRange(std::string_view header, std::uint64_t size,
                                                                 bool& satisfiable) {
    satisfiable = true;
    constexpr std::string_view kUnit = "bytes=";
    // Other units and multiple ranges are ignored, which serves the whole file instead of
    // refusing.
    if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos)
        return std::nullopt;
    const std::string_view spec = header.substr(kUnit.size());
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view firstText = spec.substr(0, dash);
    const std::string_view lastText = spec.substr(dash + 1);
    const auto first = number(firstText);
    const auto last = number(lastText);
    // Each side is empty or a number; "-" alone names nothing.
    if ((!first && !firstText.empty()) || (!last && !lastText.empty()) || (!first && !last))
        return std::nullopt;
    // Suffix form: bytes=-500 of 1000 bytes gives offset 500, length 500. bytes=-2000 is cut to
    // the whole file. -0, or any suffix of an empty file, is unsatisfiable.
    if (!first) { // the last n bytes
        if (*last == 0 || size == 0) {
            satisfiable = false;
            return std::nullopt;
        }
        const std::uint64_t n = std::min(*last, size);
        return std::make_pair(size - n, n);
    }
    // A reversed range is ignored as malformed, unlike a start past the end, which is
    // unsatisfiable.
    if ((last && *last < *first))
        return std::nullopt;
    if (*first >= size) {
        satisfiable = false;
        return std::nullopt;
    }
    // An open or overlong end is clamped to the last byte: bytes=900- and bytes=900-5000 of 1000
    // bytes both give offset 900, length 100.
    const std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
    return std::make_pair(*first, end - *first + 1);
}

std::optional<THttpResponse> answerRecordings(const THttpRequest& request, const TRecordingFolder& folder,
                                              std::string_view fallbackHost, std::uint16_t port) {
    constexpr std::string_view kPrefix = "/recordings";
    const std::string_view path = request.path;
    // The next character must be '/', so /recordingsX falls through to other handlers while
    // /recordings and /recordings/ are claimed.
    if (!path.starts_with(kPrefix) || (path.size() > kPrefix.size() && path[kPrefix.size()] != '/'))
        return std::nullopt;
    if (request.method != "GET" && request.method != "HEAD")
        return THttpResponse{405, "text/plain", "Method Not Allowed\n"};
    // Everything after the slash is the name; a name with more slashes fails isRecordingName in
    // find and gets 404.
    const std::string_view name = path.size() > kPrefix.size() ? path.substr(kPrefix.size() + 1) : std::string_view();
    if (name.empty())
        return THttpResponse{200, "text/html; charset=utf-8",
                             recordingListPage(folder.finished(), linkHost(request.host, fallbackHost, port))};
    return recordingFile(request, folder, name);
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The five characters that can close an attribute or open markup are replaced. Every other
    // byte, UTF-8 included, passes unchanged.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string recordingListPage(const std::vector<TRecordingInfo>& recordings, std::string_view hostPort) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Recorded sessions</title></head>\n"
                       "<body>\n<h1>Recorded sessions</h1>\n";
    // With no recordings, the page holds only the notice and no empty table.
    if (recordings.empty()) {
        page += "<p>No finished recordings.</p>\n</body></html>\n";
        return page;
    }
    page += "<table>\n<tr><th>Recording</th><th>Download</th><th>Room</th><th>Date</th><th>Duration</th></tr>\n";
    for (const auto& r : recordings) {
        // Each link is escaped once and used both as the href and as the visible text.
        const std::string play = htmlEscaped(recordingLink(hostPort, r.fileName));
        const std::string http = htmlEscaped(recordingHttpLink(hostPort, r.fileName));
        page += "<tr><td><a href=\"" + play + "\">" + play + "</a></td><td><a href=\"" + http + "\">" +
                htmlEscaped(r.fileName) + "</a></td><td>" + std::to_string(r.room) + " " + htmlEscaped(r.roomName) +
                "</td><td>" + utcDateText(r.startedUtc) + "</td><td>" + durationText(r.endedUtc - r.startedUtc) +
                "</td></tr>\n";
    }
    page += "</table>\n</body></html>\n";
    return page;
}

} // namespace roomd
