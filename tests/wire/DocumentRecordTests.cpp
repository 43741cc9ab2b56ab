/*
 * Fixes the byte layouts of the library and link records. These are ResourceRecord in its
 * 1028-byte full form and 773-byte short prefix; the document, presentation and web-link lists
 * built from them; small request and notice records; a user's library rights; and the ASCII form
 * of browser addresses. i32At and textAt decode little-endian integers and length-prefixed texts
 * straight from the bytes, so the offsets are checked without the reader under test. The list
 * tests show how counts that disagree with the payload are treated: sometimes only the whole
 * records present are returned, and sometimes a throw.
 */
#include "wire/DocumentRecords.h"
#include "wire/LoginRecords.h"
#include "wire/WebTourRecords.h"

#include <gtest/gtest.h>

#include <bit>

using namespace wire;

namespace {

// Four bytes, lowest first. For example, 44 33 22 11 gives 0x11223344.
std::int32_t i32At(const Bytes& b, std::size_t off) {
    return std::int32_t(std::uint32_t(b[off]) | std::uint32_t(b[off + 1]) << 8 | std::uint32_t(b[off + 2]) << 16 |
                        std::uint32_t(b[off + 3]) << 24);
}

std::string textAt(const Bytes& b, std::size_t off) {
    // A text slot is one length byte followed by the characters, so the text starts at off + 1.
    return std::string(reinterpret_cast<const char*>(b.data() + off + 1), b[off]);
}

// Every field is set, so every offset in the layout is exercised.
ResourceRecord sample() {
    ResourceRecord r;
    r.setId(0x11223344);
    r.setName("Lecture 1.pdf");
    r.setPath("/home/ann/Lecture 1.pdf");
    r.setSize(1536);
    r.setExt(".pdf");
    r.setComment("First lecture");
    r.setOwner("Ann Smith");
    r.setUploaded(40700.5);
    r.setPages(3);
    r.setRoomId(1001);
    r.setTag("Maths");
    return r;
}

} // namespace

// The offsets show the slot sizes: name 4..204 and path 205..405 each hold a length byte plus 200,
// the extension slot spans 410..430, and owner runs 632..760.
TEST(ResourceRecord, GoldenOffsetsOfTheFullAndTheShortForm) {
    ASSERT_EQ(ResourceRecord::kSize, 1028u);
    ByteWriter w;
    sample().write(w);
    const Bytes b = w.take();
    ASSERT_EQ(b.size(), 1028u);
    EXPECT_EQ(i32At(b, 0), 0x11223344);
    EXPECT_EQ(textAt(b, 4), "Lecture 1.pdf");
    EXPECT_EQ(textAt(b, 205), "/home/ann/Lecture 1.pdf");
    EXPECT_EQ(i32At(b, 406), 1536);
    EXPECT_EQ(textAt(b, 410), ".pdf");
    EXPECT_EQ(textAt(b, 431), "First lecture");
    EXPECT_EQ(textAt(b, 632), "Ann Smith");
    // The double at 761 is rebuilt from its low and high 32-bit words and compared exactly.
    EXPECT_EQ(std::bit_cast<double>(std::uint64_t(std::uint32_t(i32At(b, 761))) |
                                    std::uint64_t(std::uint32_t(i32At(b, 765))) << 32),
              40700.5);
    EXPECT_EQ(i32At(b, 769), 3);
    EXPECT_EQ(i32At(b, 773), 1001);
    EXPECT_EQ(textAt(b, 777), "Maths");

    // The short form is the first 773 bytes; reading it leaves the full-form fields empty.
    const ResourceRecord full = sample();
    // The short form ends at 773, after pages (769) but before roomId and tag.
    const auto shortForm = full.shortBytes();
    ASSERT_EQ(shortForm.size(), 773u);
    EXPECT_TRUE(std::equal(shortForm.begin(), shortForm.end(), b.begin()));
    // back starts with roomId and tag set, so the checks prove that readShort clears them rather
    // than keeping the old values.
    ResourceRecord back = sample();
    ByteReader r(shortForm);
    back.readShort(r);
    EXPECT_EQ(back.name(), "Lecture 1.pdf");
    EXPECT_EQ(back.pages(), 3);
    EXPECT_EQ(back.roomId(), 0);
    EXPECT_EQ(back.tag(), "");
}

TEST(ResourceRecord, LongTextsAreCutAtACharacterBoundary) {
    ResourceRecord r;
    std::string name(199, 'a');
    name += "\xC3\xA9"; // an é that no longer fits whole
    r.setName(name);
    // 199 'a' plus the two-byte é makes 201 bytes, over the 200 of the slot. The whole é is
    // dropped, leaving 199, rather than keeping half of it.
    EXPECT_EQ(r.name(), std::string(199, 'a'));
    r.setName(std::string(300, 'b'));
    EXPECT_EQ(r.name().size(), 200u);
    // Each euro sign takes three bytes, so a limit of 5 fits one.
    EXPECT_EQ(utf8Prefix("\xE2\x82\xAC\xE2\x82\xAC", 5), "\xE2\x82\xAC"); // two euro signs, room for one
}

TEST(DocumentList, CountBlockThenShortRecords) {
    const Bytes list = writeDocumentList({sample(), sample()});
    // The count block is as large as a short record, so two records take 3 x 773 bytes.
    ASSERT_EQ(list.size(), 3 * 773u);
    EXPECT_EQ(i32At(list, 0), 2);
    ByteReader r(list);
    const auto items = readDocumentList(r);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name(), "Lecture 1.pdf");

    // An empty library, and a count that claims more records than the payload holds.
    ByteReader empty(writeDocumentList({}));
    EXPECT_TRUE(readDocumentList(empty).empty());
    Bytes lying = list;
    // Setting the two low bytes claims 65535 records; the reader stops at the payload's end with
    // the 2 that are whole.
    lying[0] = 0xFF;
    lying[1] = 0xFF;
    ByteReader liar(lying);
    EXPECT_EQ(readDocumentList(liar).size(), 2u);
    // 100 bytes cannot hold even the count block, so this case throws instead of returning an
    // empty list.
    ByteReader cut(std::span<const std::uint8_t>(list).first(100));
    EXPECT_THROW(readDocumentList(cut), WireError);
}

// Presentation lists carry no count: full records are read until the payload ends. The 500
// trailing bytes are less than one record and are dropped.
TEST(PresentationList, FullRecordsToTheEndAndACutRecordIsDropped) {
    Bytes list = writePresentationList({sample(), sample()});
    ASSERT_EQ(list.size(), 2 * 1028u);
    list.resize(list.size() + 500);
    ByteReader r(list);
    const auto items = readPresentationList(r);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].tag(), "Maths");
}

TEST(PresentationListRequest, GoldenBytesAndBounds) {
    ByteWriter w;
    PresentationListRequest{"Maths"}.write(w);
    const Bytes b = w.take();
    // Four zero bytes, a 4-byte length and then the text with no padding.
    EXPECT_EQ(b, (Bytes{0, 0, 0, 0, 5, 0, 0, 0, 'M', 'a', 't', 'h', 's'}));
    ByteReader r(b);
    EXPECT_EQ(PresentationListRequest::read(r).tag, "Maths");
    const Bytes all{0, 0, 0, 0, 0, 0, 0, 0};
    ByteReader none(all);
    EXPECT_EQ(PresentationListRequest::read(none).tag, "");
    // The length claims 50 bytes but only one follows.
    const Bytes claims{0, 0, 0, 0, 50, 0, 0, 0, 'x'};
    ByteReader liar(claims);
    EXPECT_THROW(PresentationListRequest::read(liar), WireError);
}

TEST(SlideRequest, GoldenBytesAndBounds) {
    SlideRequest s;
    s.presentationId = 7;
    s.page = 2;
    s.pagePath = "K\\Slide_2.jpg";
    s.caption = "  Slide 2 of a.pdf";
    ByteWriter w;
    s.write(w);
    const Bytes b = w.take();
    // Three int32 (a leading 0, the id and the page), then the path and the caption, each as a
    // 4-byte length and its bytes.
    ASSERT_EQ(b.size(), 12 + 4 + 13 + 4 + 18u);
    EXPECT_EQ(i32At(b, 0), 0);
    EXPECT_EQ(i32At(b, 4), 7);
    EXPECT_EQ(i32At(b, 8), 2);
    EXPECT_EQ(i32At(b, 12), 13);
    ByteReader r(b);
    const auto back = SlideRequest::read(r);
    EXPECT_EQ(back.pagePath, s.pagePath);
    EXPECT_EQ(back.caption, s.caption);

    Bytes huge = b;
    // The path length becomes 65535, far beyond the payload.
    huge[12] = 0xFF;
    huge[13] = 0xFF;
    ByteReader liar(huge);
    EXPECT_THROW(SlideRequest::read(liar), WireError);
}

TEST(PrintNotice, GoldenOffsets) {
    PrintNotice n;
    n.setPath("/tmp/x/Slide_3.jpg");
    n.setValue(3);
    n.setKind(PrintNotice::PageWritten);
    ASSERT_EQ(PrintNotice::kSize, 518u);
    // raw() is the record's fixed storage. The path slot starts at 259, the value at 510 and the
    // kind at 514, where PageWritten is 5.
    const Bytes b(n.raw().begin(), n.raw().end());
    EXPECT_EQ(textAt(b, 259), "/tmp/x/Slide_3.jpg");
    EXPECT_EQ(i32At(b, 510), 3);
    EXPECT_EQ(i32At(b, 514), 5);
}

TEST(UserRecord, LibraryRightsFromTheAccountRoleOrTheLibraryRoleOnly) {
    UserRecord u;
    EXPECT_FALSE(u.hasLibraryRights());
    u.setRoomRole(1000);
    EXPECT_FALSE(u.hasLibraryRights()); // a room promotion alone gives none
    u.setLibraryRole(1000);
    EXPECT_TRUE(u.hasLibraryRights());
    // The library role is stored at offset 987.
    Bytes b(u.raw().begin(), u.raw().end());
    EXPECT_EQ(i32At(b, 987), 1000);
    u.setLibraryRole(0);
    // With the library role back at 0, account role 1000 alone still grants rights.
    u.setAccountRole(1000);
    EXPECT_TRUE(u.hasLibraryRights());
}

TEST(WebLinkList, CountThenShortRecordsAndACountBeyondThePayloadReadsWhatIsThere) {
    wire::ResourceRecord a, b;
    a.setName("http://a.example/");
    b.setName("http://b.example/");
    const auto bytes = wire::writeWebLinkList({a, b});
    // Here the count takes 4 bytes, unlike the 773-byte count block of document lists.
    ASSERT_EQ(bytes.size(), 4 + 2 * wire::ResourceRecord::kShortSize);
    EXPECT_EQ(bytes[0], 2);
    wire::ByteReader r(bytes);
    const auto items = wire::readWebLinkList(r);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name(), "http://b.example/");

    auto lying = bytes;
    lying[0] = 0xFF;
    lying[1] = 0xFF;
    // One whole short record plus 10 bytes remains, so only one record is returned despite the
    // count of 65535.
    lying.resize(4 + wire::ResourceRecord::kShortSize + 10);
    wire::ByteReader l(lying);
    EXPECT_EQ(wire::readWebLinkList(l).size(), 1u);
}

// Non-ASCII host labels become IDNA punycode labels. Non-ASCII path and query characters become
// percent-encoded UTF-8, and a space becomes %20. User and port are kept, and ASCII or empty input
// passes unchanged.
TEST(BrowserPage, TheAddressTravelsAsAnAsciiUri) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.org/a?b=c#d", "http://example.org/a?b=c#d"},
        {"http://bücher.example/straße?q=ä", "http://xn--bcher-kva.example/stra%C3%9Fe?q=%C3%A4"},
        {"https://user@münchen.de:8080/x y", "https://user@xn--mnchen-3ya.de:8080/x%20y"},
        {"about:blank", "about:blank"},
        {"", ""},
    };
    for (const auto& [utf8, ascii] : cases) {
        EXPECT_EQ(wire::asciiUri(utf8), ascii) << utf8;
        const auto bytes = wire::writeBrowserPage(utf8);
        // The page record is always 251 bytes, whatever the address length, and reading it returns
        // the ASCII form.
        ASSERT_EQ(bytes.size(), 251u);
        wire::ByteReader r(bytes);
        EXPECT_EQ(wire::readBrowserPage(r), ascii);
    }
}
