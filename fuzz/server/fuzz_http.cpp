// Bytes from a peer of the picture endpoint: request heads cut one after another, as a kept-alive connection
// sends them, and the answers to those it takes. Each must be cut, refused or awaited; nothing may crash,
// and the pictures folder is the only place a file may come from. A Range field must name bytes inside the body
// or none.

#include "server/http/HttpRequest.h"
#include "server/recording/RecordingHttp.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // Random bytes rarely make a request line: half the inputs get a plausible one in front.
    std::string text;
    if (size > 0 && data[0] % 2 == 0) {
        text = "GET /userimages/";
        text.append(rest.substr(1));
        rest = text;
    }
    const std::filesystem::path folder = "/nonexistent-aulora-fuzz";
    while (!rest.empty()) {
        roomd::THttpRequest request;
        std::size_t headBytes = 0;
        const auto cut = roomd::cutRequestHead(rest, request, headBytes);
        if (cut != roomd::THeadCut::Request)
            break;
        if (headBytes == 0 || headBytes > rest.size() || headBytes > roomd::kMaxRequestHead ||
            request.path.find('?') != std::string::npos)
            std::abort();
        const auto response = roomd::answer(request, folder);
        if (response.status == 200)
            std::abort();
        roomd::responseBytes(response, request.method == "HEAD", request.keepAlive);
        for (const std::uint64_t bodySize : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(5000)}) {
            bool satisfiable = true;
            const auto range = roomd::byteRange(request.range, bodySize, satisfiable);
            if (range && (range->second == 0 || range->first + range->second > bodySize || !satisfiable))
                std::abort();
        }
        rest.remove_prefix(headBytes);
    }
    return 0;
}
