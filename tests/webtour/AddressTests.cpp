// Which addresses the shared browser opens: web pages only, whatever a push or the address box holds.

#include "webtour/WebTour.h"

#include <gtest/gtest.h>

TEST(SharedAddress, OnlyWebPagesAndTheBlankPageOpen) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/a", true},
        {"HTTPS://example.org", true},
        {"example.org/page", true}, // typed without a scheme: a web page
        {"about:blank", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>1</script>", false},
        {"ftp://example.org/", false},
        {"about:config", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& [text, opens] : cases)
        EXPECT_EQ(webtour::mayOpen(webtour::sharedAddress(QString::fromUtf8(text))), opens) << text;
}
