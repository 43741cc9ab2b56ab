#pragma once
// What the HTTP endpoint answers under /recordings/: a finished recording (GET and HEAD, with a single byte range
// when one is asked for), and the page that lists them, each with the link a client plays it from, its http link,
// the room, the date and the duration. Pure, so ranges and escaping are tested without a server.

#include "server/http/HttpRequest.h"
#include "server/recording/RecordingFolder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roomd {

/// The answer to a request under /recordings/, or nullopt for any other path. Only names the folder gives reach a
/// file; a recording still being written is not there yet. fallbackHost and port name the endpoint in links when
/// the request's Host cannot.
std::optional<THttpResponse> answerRecordings(const THttpRequest& request, const TRecordingFolder& folder,
                                              std::string_view fallbackHost, std::uint16_t port);

/// One range of "bytes=first-last", "bytes=first-" or "bytes=-suffix" within a body of `size` bytes, as (offset,
/// length). nullopt with satisfiable false: no byte of it lies in the body (416); nullopt with satisfiable true:
/// a header that is not one single byte range, which is answered with the whole body.
std::optional<std::pair<std::uint64_t, std::uint64_t>> byteRange(std::string_view header, std::uint64_t size,
                                                                 bool& satisfiable);

/// The host links name for a server listening on that address when no request names one: this machine for a
/// wildcard address, an IPv6 address in brackets.
std::string listenHost(const std::string& listenAddress);

/// The host and port links name: the request's Host header when it is a plain host name or address with an
/// optional port (its own port added when it has none), else the fallback. Nothing else reaches the page.
std::string linkHost(std::string_view hostHeader, std::string_view fallbackHost, std::uint16_t port);

/// A plain HTML page listing the recordings; hostPort ("host:port") as linkHost() gave it.
std::string recordingListPage(const std::vector<TRecordingInfo>& recordings, std::string_view hostPort);

/// Text made safe inside HTML elements and attributes.
std::string htmlEscaped(std::string_view text);

} // namespace roomd
