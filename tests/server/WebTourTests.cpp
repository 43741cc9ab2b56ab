// Web links and the web tour through the real server: rights, the leader's push and what late joiners get.

#include "Classroom.h"

#include "wire/WebTourRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// Builds the short form of a resource record for a link. The address goes in both name and path,
// and the title goes in the comment field. The owner is one the server is expected to replace: the
// bookmark test checks that the listed owner differs. The id stays 0 except when deleting, which
// passes the listed id.
wire::Bytes linkPayload(const std::string& address, const std::string& title = {}, std::int32_t id = 0) {
    wire::ResourceRecord r;
    r.setId(id);
    r.setName(address);
    r.setPath(address);
    r.setComment(title);
    r.setExt("WWW");
    r.setOwner("somebody else");
    return wire::Bytes(r.shortBytes().begin(), r.shortBytes().end());
}

// Joins n copies of s; an n of zero or less gives an empty string.
std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Asks for the link list with command 24 and parses the answer, which comes back under this
// client's own user id.
std::vector<wire::ResourceRecord> listOf(TRawClient& c) {
    c.sendFrame(24);
    const auto f = expectFrame(c, 24, c.userId());
    wire::ByteReader r(f.payload);
    return wire::readWebLinkList(r);
}

// Command 121 asks for the page a late joiner would open; the answer is 251 bytes whatever the
// page, and it reads as empty when none is stored.
std::string pageOf(TRawClient& c) {
    c.sendFrame(121);
    const auto f = expectFrame(c, 121, c.userId());
    EXPECT_EQ(f.payload.size(), 251u);
    wire::ByteReader r(f.payload);
    return wire::readBrowserPage(r);
}

} // namespace

TEST(WebTour, LinksAreBookmarkedListedAndDeletedWithLibraryRights) {
    TClassroom c;
    // The spaces around the address and the title come back trimmed in the list below.
    c.mod->sendFrame(25, linkPayload("  http://example.org/a  ", " Page A "));
    expectFrame(*c.mod, 25, c.mod->userId());
    c.ann->sendFrame(25, linkPayload("http://example.org/b", "B")); // no library rights
    // The refusal comes back only to the sender, with status 22; the blank address below gets the
    // same status.
    expectFrame(*c.ann, 25, c.ann->userId(), 22);
    c.mod->sendFrame(25, linkPayload("   ", "Blank")); // no address
    expectFrame(*c.mod, 25, c.mod->userId(), 22);

    const auto links = listOf(*c.ann);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].name(), "http://example.org/a");
    EXPECT_EQ(links[0].path(), "http://example.org/a");
    EXPECT_EQ(links[0].comment(), "Page A");
    EXPECT_EQ(links[0].ext(), "WWW");
    EXPECT_NE(links[0].owner(), "somebody else");
    EXPECT_GT(links[0].uploaded(), 40000.0);

    // Deletion goes by the id the server assigned. Ann is refused with 31, the moderator succeeds,
    // and deleting the same id again gets 24.
    const auto record = linkPayload(links[0].name(), {}, links[0].id());
    c.ann->sendFrame(40, record);
    expectFrame(*c.ann, 40, c.ann->userId(), 31);
    c.mod->sendFrame(40, record);
    expectFrame(*c.mod, 40, c.mod->userId());
    c.mod->sendFrame(40, record);
    expectFrame(*c.mod, 40, c.mod->userId(), 24);
    EXPECT_TRUE(listOf(*c.mod).empty());
}

TEST(WebTour, TheLeadersPushReachesEveryoneElseAndLateJoinersOpenIt) {
    TClassroom c;
    EXPECT_EQ(pageOf(*c.ben), "");
    c.ann->sendFrame(32, linkPayload("http://example.org/not-a-leader"));
    expectFrame(*c.ann, 32, c.ann->userId(), 31);

    // The others receive the payload byte for byte, but the stored page is in ASCII form: the host
    // in punycode and the path percent-encoded as UTF-8.
    const auto push = linkPayload("http://bücher.example/straße", "Start");
    c.mod->sendFrame(32, push);
    for (auto* x : {c.ann.get(), c.ben.get()})
        EXPECT_EQ(expectFrame(*x, 32, c.mod->userId()).payload, push);
    expectNothingPending(*c.mod); // never echoed to the leader
    EXPECT_EQ(pageOf(*c.ben), "http://xn--bcher-kva.example/stra%C3%9Fe");

    // An address whose ASCII form does not fit the field is not cut into another one.
    c.mod->sendFrame(32, linkPayload("http://example.org/" + repeated("é", 60)));
    // Each é becomes six ASCII characters, so the path alone is 360, past the field. The push is
    // still forwarded, but the stored page is emptied.
    for (auto* x : {c.ann.get(), c.ben.get()})
        expectFrame(*x, 32, c.mod->userId());
    EXPECT_EQ(pageOf(*c.ann), "");
}

TEST(WebTour, ClosingTheBrowserNeedsTheBoardsAndForgetsThePage) {
    TClassroom c;
    c.mod->sendFrame(32, linkPayload("http://example.org/"));
    for (auto* x : {c.ann.get(), c.ben.get()})
        expectFrame(*x, 32, c.mod->userId());
    // Command 65 from a member without the board right is refused with 27; nothing reaches Ben,
    // and the page stays.
    c.ann->sendFrame(65);
    expectFrame(*c.ann, 65, c.ann->userId(), 27);
    expectNothingPending(*c.ben);
    EXPECT_EQ(pageOf(*c.ben), "http://example.org/");

    // From the moderator, the close reaches both with an empty payload, is not echoed, and clears
    // the stored page.
    c.mod->sendFrame(65);
    for (auto* x : {c.ann.get(), c.ben.get()})
        EXPECT_TRUE(expectFrame(*x, 65, c.mod->userId()).payload.empty());
    expectNothingPending(*c.mod);
    EXPECT_EQ(pageOf(*c.ben), "");
}
