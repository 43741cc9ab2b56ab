// httpDownload against a loopback HTTP server, directly and through real proxies.

#include "ProxyAt.h"

#include "net/HttpClient.h"
#include "support/NetTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using nettest::LoopbackServer;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The first 20 bytes of the literal followed by 100000 bytes of one repeated value: a 100020-byte
// body with non-text bytes, compared byte for byte after each download.
const std::string kPicture = std::string("\xff\xd8\xff\xe0 a small picture ", 20) + std::string(100000, '\x7f');

// Names of every entry in dir, sorted because directory_iterator yields no fixed order; the tests
// use it to see that a download leaves no extra or partial file behind.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// One loopback web server, fetched directly and through four proxy programs; each case downloads
// into a fresh folder, so a file from one case cannot satisfy the next.
TEST(HttpDownload, FetchesDirectlyAndThroughEveryKindOfProxy) {
    nettest::HttpFiles files({{"/userimages/7.jpg", kPicture}});
    LoopbackServer web(files.handler());
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startDante());
    START_OR_SKIP(proxies.startMicrosocks("alice", "s3cret"));
    START_OR_SKIP(proxies.startTinyproxy(443, "alice", "s3cret"));
    START_OR_SKIP(proxies.startSocks4a());
    const int dante = proxies.dante.port();
    struct Case {
        const char* name;
        net::ProxySettings proxy;
    };
    const Case cases[] = {
        {"direct", {}},
        {"SOCKS 4", proxyAt(1, dante)},
        {"SOCKS 4A", proxyAt(2, proxies.socks4a.port())}, // dante resolves no 4A names
        {"SOCKS 5", proxyAt(3, dante)},
        {"SOCKS 5 with login", proxyAt(3, proxies.microsocks.port(), "alice", "s3cret")},
        {"HTTP with login", proxyAt(4, proxies.tinyproxy.port(), "alice", "s3cret")},
    };
    const std::string url = "http://127.0.0.1:" + std::to_string(web.port()) + "/userimages/7.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::TempDir dir;
        const auto dest = dir.path() / "7.jpg";
        const auto result = net::httpDownload(url, dest.string(), c.proxy, 10000);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(nettest::readWholeFile(dest), kPicture);
        // Only the final file is left in the folder: no temporary or partial file survives a
        // successful download.
        EXPECT_THAT(filesIn(dir.path()), ElementsAre("7.jpg"));
        // files.requests() records what the server received; its last entry is this case's
        // request, whichever proxy forwarded it.
        const std::string request = files.requests().back();
        EXPECT_THAT(request, HasSubstr("User-Agent: Aulora Live Client/7.3 Jun-01-2011\r\n"));
        // Version 4 selects the HTTP proxy, the only case whose request tinyproxy forwards.
        if (c.proxy.socksVersion == 4) {
            EXPECT_THAT(request, HasSubstr("tinyproxy")); // its Via header: the proxy carried it
        }
    }
    // dante served both the SOCKS 4 and the SOCKS 5 case, so its log must name the web server's
    // address and port.
    EXPECT_THAT(proxies.dante.log(), HasSubstr("127.0.0.1." + std::to_string(web.port())));
}

// Each failing case runs twice: into an empty folder, where nothing may appear, and over an
// existing file, which must stay exactly as it was.
TEST(HttpDownload, FailuresLeaveNoNewFileAndKeepAnOlderOne) {
    nettest::HttpFiles files({{"/userimages/7.jpg", kPicture}});
    LoopbackServer web(files.handler());
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startTinyproxy(443, "alice", "s3cret"));
    START_OR_SKIP(proxies.startMicrosocks("alice", "s3cret"));
    const std::string base = "http://127.0.0.1:" + std::to_string(web.port());
    struct Case {
        const char* name;
        std::string url;
        net::ProxySettings proxy;
        // HTTP status expected in the result; 0 where no HTTP reply came back, as for a refused
        // connection, a SOCKS failure or a non-HTTP URL.
        long status;
    };
    const Case cases[] = {
        {"not found", base + "/userimages/8.jpg", {}, 404},
        {"refused", "http://127.0.0.1:" + std::to_string(nettest::freePort()) + "/x.jpg", {}, 0},
        {"proxy wants a login", base + "/userimages/7.jpg", proxyAt(4, proxies.tinyproxy.port()), 407},
        {"wrong SOCKS password", base + "/userimages/7.jpg", proxyAt(3, proxies.microsocks.port(), "alice", "x"), 0},
        {"not the web", "file:///etc/hostname", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool older : {false, true}) {
            nettest::TempDir dir;
            const auto dest = dir.path() / "7.jpg";
            if (older)
                std::ofstream(dest, std::ios::binary) << "older picture";
            const auto result = net::httpDownload(c.url, dest.string(), c.proxy, 10000);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.status, c.status);
            EXPECT_FALSE(result.error.empty());
            if (older) {
                EXPECT_EQ(nettest::readWholeFile(dest), "older picture");
                EXPECT_THAT(filesIn(dir.path()), ElementsAre("7.jpg"));
            } else {
                EXPECT_TRUE(filesIn(dir.path()).empty());
            }
        }
    }
}
