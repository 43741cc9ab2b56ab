// Presentations end to end: a moderator turns a PDF, a two-slide presentation and a text document into
// presentations with the real document loader and a real aulora-roomd, and presents them page by page on a
// participant's boards. Also the presentation list's tag box and page stepping on their own.

#include "DocumentsKit.h"

#include "documents/PrintExport.h"
#include "documents/ResourceTypes.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace doctest;
using documents::TPresentations;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

wire::ResourceRecord presentation(const std::string& name, const std::string& tag, int pages = 1) {
    wire::ResourceRecord r;
    r.setName(name);
    r.setTag(tag);
    r.setPages(pages);
    return r;
}

const wire::ResourceRecord* byName(const TPresentations& p, const std::string& name) {
    return documents::findByName(p.list(), QString::fromStdString(name));
}

} // namespace

TEST(PresentationList, TagBoxAddsATagWhenItDiffersFromThePreviousOne) {
    // The expected list shows how entries are added. The fixed "<Show All Files>" entry comes
    // first. "maths" after "Maths" adds nothing, so the comparison ignores case. The empty tag
    // adds an empty entry, and "Maths" after it appears again. The last record, whose tag is the
    // all-files text in lower case, adds nothing.
    const auto entries =
        documents::tagBoxEntries({presentation("a", "Maths"), presentation("b", "maths"), presentation("c", ""),
                                  presentation("d", "Maths"), presentation("e", "<show all files>")});
    EXPECT_EQ(entries, (QStringList{QStringLiteral("<Show All Files>"), QStringLiteral("Maths"), QString(),
                                    QStringLiteral("Maths")}));
    const auto p = presentation("talk.pdf", "", 3);
    // The slide path and caption are built from the comment, not the name. With comment
    // "Pres_5_123" and page 2 the path is the comment, a backslash, then "Slide_2.jpg". The
    // caption starts with two spaces.
    wire::ResourceRecord keyed = p;
    keyed.setComment("Pres_5_123");
    EXPECT_EQ(documents::slidePath(keyed, 2), QStringLiteral("Pres_5_123\\Slide_2.jpg"));
    EXPECT_EQ(documents::slideCaption(keyed, 2), QStringLiteral("  Slide 2 of talk.pdf"));
}

TEST(PresentationList, PagesStayWithinThePresentation) {
    DocClient client{QString()};
    auto& p = client.presentations();
    // The client has no board-writing permission yet, so the open is refused and a prompt box
    // gives the reason.
    EXPECT_FALSE(p.OpenPresentation(presentation("talk.pdf", "", 3)));
    EXPECT_FALSE(client.prompt().boxTexts().filter(QStringLiteral("permission to load this resource")).isEmpty());
    client.tdm().ownPermissions().mayWriteBoards = true;
    ASSERT_TRUE(p.OpenPresentation(presentation("talk.pdf", "", 3)));
    EXPECT_EQ(p.openPresentation()->pageCount, 3);
    EXPECT_EQ(p.openPresentation()->currentPage, 1);
    // The title is the name with one leading space.
    EXPECT_EQ(p.presentationTitle(), QStringLiteral(" talk.pdf"));
    // Stepping back from page 1 leaves the page at 1.
    p.PrevSlide();
    EXPECT_EQ(p.openPresentation()->currentPage, 1);
    // Five steps from page 1 would reach page 6 unchecked; the page stops at 3, the presentation's
    // page count.
    for (int i = 0; i < 5; ++i)
        p.NextSlide();
    EXPECT_EQ(p.openPresentation()->currentPage, 3);
    EXPECT_FALSE(p.canGoNext());
    EXPECT_TRUE(p.canGoBack());
}

class PresentationTest : public ::testing::Test {
protected:
    // Each test needs a running room server with both a moderator and a participant inside. If the
    // server did not start, its error text ends the test.
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        ASSERT_TRUE(m_moderator.enter());
        ASSERT_TRUE(m_participant.enter());
    }

    // Turns a document into a presentation the way the uploader window does.
    void upload(const QString& document) {
        documents::TPrintExport::Options options;
        options.noticePort = 0;
        // The real loader binary is used, so the pages come from an actual conversion of the
        // document.
        options.loaderProgram = RoomServerProcess::binary(QStringLiteral("aulora-docloader"));
        documents::TPrintExport exporter(m_moderator.documents(), QStringLiteral("Lecture"), options);
        bool stored = false, ended = false;
        // The finished signal tells whether the pages were stored. "ended" lets the wait stop as
        // soon as it fires, and the running() check stops it if the export ends without emitting.
        QObject::connect(&exporter, &documents::TPrintExport::finished, [&](bool ok) {
            stored = ok;
            ended = true;
        });
        // If Start fails, the moderator's prompt texts are attached to the failure so the reason
        // is visible.
        ASSERT_TRUE(exporter.Start(document, false)) << m_moderator.prompt().boxTexts().join(u'\n').toStdString();
        // The limit is 120 seconds because the real loader converts the document in a separate
        // process.
        ASSERT_TRUE(waitUntil([&] { return ended || !exporter.running(); }, 120000)) << document.toStdString();
        EXPECT_TRUE(stored) << m_moderator.prompt().boxTexts().join(u'\n').toStdString();
    }

    // Returns null while the board for that page has not arrived. The id is converted to the
    // unsigned type FindBySlide takes.
    whiteboard::TBoardModel* slideBoard(DocClient& c, std::int32_t id, int page) {
        return c.boards().FindBySlide(quint32(id), page);
    }

    RoomServerProcess m_server;
    // Members are built in declaration order, so m_server exists before the join links are asked
    // of it.
    DocClient m_moderator{m_server.joinLink(kModerator)};
    DocClient m_participant{m_server.joinLink(kParticipant)};
    QTemporaryDir m_files;
};

TEST_F(PresentationTest, DocumentsBecomePresentationsShownPageByPageOnEveryBoard) {
    upload(makePdf(m_files.path(), QStringLiteral("talk.pdf"), 3));
    upload(makeSlides(m_files.path(), QStringLiteral("slides.fodp")));
    QFile text(m_files.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Notes for the lesson\n");
    text.close();
    upload(text.fileName());

    auto& list = m_participant.presentations();
    // The tag is sent padded and in lower case. requestedTag shows it trimmed, and the three items
    // tagged "Lecture" still arrive, so matching ignores case.
    list.RequestPresentationList(QStringLiteral("  lecture "));
    ASSERT_TRUE(waitUntil([&] { return list.list().size() == 3; }));
    EXPECT_EQ(list.requestedTag(), QStringLiteral("lecture"));
    const std::pair<const char*, int> pages[] = {{"talk.pdf", 3}, {"slides.fodp", 2}, {"notes.txt", 1}};
    for (const auto& [name, count] : pages) {
        const auto* item = byName(list, name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->pages(), count) << name;
        EXPECT_EQ(item->tag(), "Lecture");
        // Each stored item's comment starts with "Pres_", the key from which slidePath builds the
        // page folder.
        EXPECT_EQ(QString::fromStdString(item->comment()).left(5), QStringLiteral("Pres_"));
    }

    auto& presenter = m_moderator.presentations();
    // An empty tag asks for every presentation, so the moderator sees the same three items.
    presenter.RequestPresentationList(QString());
    ASSERT_TRUE(waitUntil([&] { return presenter.list().size() == 3; }));
    const wire::ResourceRecord talk = *byName(presenter, "talk.pdf");
    ASSERT_TRUE(presenter.OpenPresentation(talk));
    // The page-1 board reaches the participant only after the server relays it, so the test polls
    // until FindBySlide finds it.
    ASSERT_TRUE(waitUntil([&] { return slideBoard(m_participant, talk.id(), 1); }));
    const auto* first = slideBoard(m_participant, talk.id(), 1);
    EXPECT_EQ(first->BoardTitle, QStringLiteral("  Slide 1 of talk.pdf"));
    EXPECT_TRUE(first->HasBackgroundFile());
    // An A5 page at 96 pixels per inch: the board takes the picture's size.
    EXPECT_NEAR(first->DesignSize().width(), 560, 2);
    EXPECT_NEAR(first->DesignSize().height(), 794, 2);

    // "Next": page 2 appears on the participant's board; the participant acknowledged the first board.
    presenter.NextSlide();
    // Comparing with Current() proves the participant's shown board switched to page 2, not merely
    // that a board was added.
    ASSERT_TRUE(waitUntil([&] { return m_participant.boards().Current() == slideBoard(m_participant, talk.id(), 2); }));
    EXPECT_TRUE(waitUntil([&] { return m_moderator.mark(m_participant.tdm().ownUserId()) == 27; }));
    EXPECT_EQ(presenter.openPresentation()->currentPage, 2);

    // Back to page 1: its board is shown again, no new board is made.
    const int boards = m_participant.boards().Count();
    presenter.PrevSlide();
    ASSERT_TRUE(waitUntil([&] { return m_participant.boards().Current() == slideBoard(m_participant, talk.id(), 1); }));
    EXPECT_EQ(m_participant.boards().Count(), boards);
    // Once stepping is done the moderator's progress indicator must be hidden.
    EXPECT_FALSE(m_moderator.prompt().progressVisible());
}
