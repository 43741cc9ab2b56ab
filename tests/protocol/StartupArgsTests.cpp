/*
 * Tests how a single startup argument is classified and parsed, and how a join link's password is
 * masked. classifyArgument picks the start mode and, for join links, fills the link's fields.
 * hideJoinLinkPassword works on the raw bytes and returns a string of the same length.
 */
#include "protocol/StartupArgs.h"

#include <gtest/gtest.h>

using namespace protocol;

TEST(StartupArgs, Classification) {
    struct Case {
        QString arg;
        StartMode mode;
    };
    // Case matters neither in the scheme nor in its separators: a lowercase scheme with a bare
    // colon still counts as a join link. A colon inside a local file name does not make it a link.
    const Case cases[] = {
        {"", StartMode::LoginForm},
        {"   ", StartMode::LoginForm},
        {"AUR7JOIN://h,1,u,p,2/", StartMode::JoinLink},
        {"aur7join:h,1,u,p,2", StartMode::JoinLink},     // slashes put back after the scheme
        {"AUR7JOIN%3A%2F%2Fh%2C1", StartMode::JoinLink}, // percent-decoded first
        {"AUR7URL://server/rec.tm7", StartMode::RecordingLink},
        {"/home/ann/lesson.al7", StartMode::LocalRecording},
        {"/tmp/odd:name.al7", StartMode::LocalRecording},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyArgument(c.arg).mode, c.mode) << c.arg.toStdString();
}

TEST(StartupArgs, JoinLinkFields) {
    struct Case {
        QString arg;
        JoinLink expected;
    };
    // An unparsable number gives 0, while a missing port gives 9910. Quoted fields may hold commas
    // and blanks, and a doubled quote stands for one quote, so "p,""w" reads as p,"w.
    const Case cases[] = {
        // Three slashes and a closing slash; fallbacks default.
        {"AUR7JOIN:///example.org,9910,ann,secret,12/", {"example.org", 9910, "ann", "secret", 12, "", 3301, 443}},
        {"AUR7JOIN://h,abc,u,p,x", {"h", 0, "u", "p", 0, "", 3301, 443}}, // invalid numbers
        {"AUR7JOIN://h,1,\"an n\",\"p,\"\"w\",5,t,0,80", {"h", 1, "an n", "p,\"w", 5, "t", 0, 80}},
        {"AUR7JOIN://h 2 u p 7", {"h", 2, "u", "p", 7, "", 3301, 443}}, // blanks separate
        {"AUR7JOIN://h", {"h", 9910, "", "", 0, "", 3301, 443}},        // missing fields
    };
    for (const auto& c : cases) {
        const auto a = classifyArgument(c.arg);
        ASSERT_EQ(a.mode, StartMode::JoinLink) << c.arg.toStdString();
        const JoinLink& l = a.link;
        EXPECT_EQ(l.host, c.expected.host) << c.arg.toStdString();
        EXPECT_EQ(l.port, c.expected.port) << c.arg.toStdString();
        EXPECT_EQ(l.userName, c.expected.userName) << c.arg.toStdString();
        EXPECT_EQ(l.password, c.expected.password) << c.arg.toStdString();
        EXPECT_EQ(l.room, c.expected.room) << c.arg.toStdString();
        EXPECT_EQ(l.extra, c.expected.extra) << c.arg.toStdString();
        EXPECT_EQ(l.fallback1, c.expected.fallback1) << c.arg.toStdString();
        EXPECT_EQ(l.fallback2, c.expected.fallback2) << c.arg.toStdString();
    }
}

// What the process list shows of an argument once it has been read: never a join link's password.
TEST(StartupArgs, HidingTheJoinLinkPassword) {
    struct Case {
        std::string raw;
        std::string shown;
    };
    // The password and everything after it turn into 'x'. "s3cret,12/" is 10 characters, so it
    // becomes ten x's. Text without a password, and arguments that are not join links, come back
    // unchanged.
    const Case cases[] = {
        {"AUR7JOIN://rooms.example,9910,ann,s3cret,12/", "AUR7JOIN://rooms.example,9910,ann,xxxxxxxxxx"},
        {"aur7join:///10.0.0.1,9910,\"a,b\",\"p,w\",12", "aur7join:///10.0.0.1,9910,\"a,b\",xxxxxxxx"},
        // Encoded separators: the fields cannot be found, so everything after the scheme goes.
        {"AUR7JOIN://h%2C9910%2Cann%2Cpw%2C1", "AUR7JOIN://" + std::string(23, 'x')},
        {"AUR7JOIN://rooms.example,9910,ann", "AUR7JOIN://rooms.example,9910,ann"}, // no password
        {"lecture.al7", "lecture.al7"},
        {"AUR7URL://rooms.example/rec.tm7", "AUR7URL://rooms.example/rec.tm7"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string shown = protocol::hideJoinLinkPassword(c.raw);
        EXPECT_EQ(shown, c.shown) << c.raw;
        // The length stays the same, so the masked text can overwrite the argument where it is
        // stored.
        EXPECT_EQ(shown.size(), c.raw.size());
    }
}
