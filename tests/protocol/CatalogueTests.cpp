/*
 * Checks the protocol's message catalogue and its lookups by code, and the table of status texts,
 * including texts completed with contacts set at run time.
 */
#include "protocol/MessageCatalogue.h"
#include "protocol/StatusTexts.h"

#include <gtest/gtest.h>

#include <set>

using namespace protocol;

TEST(MessageCatalogue, CodesAreUniqueSortedAndInRange) {
    std::set<std::uint16_t> seen;
    std::uint16_t last = 0;
    for (const auto& m : messageCatalogue()) {
        EXPECT_TRUE(seen.insert(m.code).second) << m.code;
        // A strictly rising code makes each code unique as well as sorted.
        EXPECT_GT(m.code, last) << "catalogue must stay sorted by code";
        EXPECT_LE(m.code, kMaxMessageCode);
        EXPECT_FALSE(m.name.empty());
        last = m.code;
    }
    EXPECT_EQ(messageCatalogue().size(), 102u);
}

TEST(MessageCatalogue, LookupAndDirections) {
    EXPECT_EQ(messageInfo(130)->name, "msgText");
    EXPECT_TRUE(messageInfo(130)->handled());
    EXPECT_EQ(messageInfo(30)->name, "msgPush");
    EXPECT_FALSE(messageInfo(57)->handled()); // the heartbeat is only sent
    EXPECT_FALSE(messageInfo(101)->handled());
    // A code not in the catalogue gives no info.
    EXPECT_FALSE(messageInfo(3).has_value());
    EXPECT_FALSE(messageInfo(164).has_value());
    // A known code's debug name is its name with the code in brackets, while an unknown code gets
    // a plain "code N".
    EXPECT_EQ(messageDebugName(158), "PaintObjectUpdate(158)");
    EXPECT_EQ(messageDebugName(999), "code 999");
    EXPECT_EQ(code(Msg::msgChatClear), 163);
}

TEST(StatusTexts, TableAndBounds) {
    EXPECT_EQ(statusText(54), "There are no more free microphones in the virtual room.");
    EXPECT_EQ(statusText(0), "No Error");
    // Codes 29 and 32 share one text.
    EXPECT_EQ(statusText(29), statusText(32));
    EXPECT_EQ(statusText(56), "The subscription of the host has been put on hold.");
    // Codes past the table, and negative codes, give an empty text.
    EXPECT_EQ(statusText(57), "");
    EXPECT_EQ(statusText(-1), "");
    EXPECT_TRUE(statusText(13).starts_with("Unable to establish a connection to the remote server."));
}

TEST(StatusTexts, MakerContactsCompleteTheirTexts) {
    // The current contacts are saved here and restored at the end, so later tests see them
    // unchanged.
    const MakerContacts saved = makerContacts();
    setMakerContacts({"https://example.org", "help@example.org"});
    // The site from the contacts is appended after the fixed text.
    EXPECT_EQ(statusText(19), "SYS: Empty queue. Contact Aulora site for support assistance on https://example.org");
    EXPECT_TRUE(statusText(20).ends_with("assistance on https://example.org"));
    EXPECT_TRUE(statusText(35).ends_with("or write to help@example.org."));
    setMakerContacts(saved);
}
