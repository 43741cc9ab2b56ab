/*
 * Tests chat history and session notes. History payloads are built with writeChatHistory, then
 * read back with readChatHistory or fed through handleHistory, checking how a run of entries fills
 * pages and how a damaged entry ends the run. Note records go through handleText into the
 * TSessionNotes list instead of the pages. The tests drive the notes' commands, popups and file
 * saving through TChat. The fixture turns timing on and hides the chat, so the missing time text
 * and missing popups from history are real results.
 */
#include "FakeChatHost.h"

#include "chat/ChatHistory.h"

#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;

namespace {

ChatHistoryEntry entry(const char* name, std::int32_t author, std::int32_t to, std::uint16_t kind,
                       const std::u16string& text) {
    ChatHistoryEntry e;
    e.name = QString::fromUtf8(name);
    // Uses code 131 for a non-zero kind and 130 otherwise, so the header matches the kind of its
    // record.
    e.header = relayed(kind ? 131 : 130, author);
    e.record = wire::makeTextRecord(author, to, 3, {text}, kind);
    return e;
}

struct HistoryFixture : ::testing::Test {
    HistoryFixture() : chat(host, settings) {
        host.showPage = [this](int kind, std::int32_t id) { chat.showChatPage(kind, id); };
        settings.ShowChatTiming = true;
        chat.pages().setShowTiming(true);
        chat.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 32)); });
        host.visible = false; // history never pops up, even when the chat is out of sight
    }
    QString page(std::int32_t key) { return chat.pages().findPage(key)->toPlainText(); }

    FakeChatHost host;
    protocol::Settings settings;
    TChat chat;
};

} // namespace

TEST_F(HistoryFixture, GoodRunFillsPagesWithoutTimeOrPopups) {
    const wire::Bytes payload = writeChatHistory(
        {entry("Teacher", 50, 0, 0, u"welcome"), entry("Ana", 42, 7, 1, u"hi me"), entry("Me", 7, 42, 1, u"hi Ana")});
    // Even with timing on and the chat hidden, history lines carry no time and raise no popups.
    // Both private lines, from and to 42, land on page 42, and progress is hidden once.
    chat.handleHistory(payload);
    EXPECT_EQ(page(kPublicPage), "Teacher\nwelcome\n");
    EXPECT_EQ(page(42), "Ana\nhi me\nMe\nhi Ana\n");
    EXPECT_TRUE(host.chatPopups.empty());
    EXPECT_EQ(host.progressHidden, 1);
}

TEST(ChatHistory, StopsCleanlyAtABadEntry) {
    const wire::Bytes good = writeChatHistory({entry("A", 1, 0, 0, u"one"), entry("B", 2, 0, 0, u"two")});
    ASSERT_EQ(readChatHistory(good).size(), 2u);
    EXPECT_EQ(readChatHistory(good)[1].record->utf16(), u"two\r\n");

    // Cut anywhere inside the second entry: the first survives.
    const std::size_t firstEnd = 4 + 1 + 22 + wire::makeTextRecord(1, 0, 3, {u"one"}, 0).wireSize();
    // Every cut from one byte past that start to one byte short of the end must still yield
    // exactly the first entry.
    for (std::size_t cut = firstEnd + 1; cut < good.size(); ++cut)
        EXPECT_EQ(readChatHistory(std::span(good).first(cut)).size(), 1u) << cut;

    // A zero-length entry has no record and the run goes on behind it.
    ChatHistoryEntry bare;
    bare.name = "Nobody";
    bare.header = relayed(130, 9);
    const auto withBare = writeChatHistory({bare, entry("B", 2, 0, 0, u"two")});
    // Reading keeps the bare entry's name with an empty record, and still reaches the entry behind
    // it.
    const auto read = readChatHistory(withBare);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].record);
    EXPECT_EQ(read[0].name, "Nobody");
    EXPECT_TRUE(read[1].record);
}

TEST(ChatHistory, RecordStaysInsideItsStatedLength) {
    wire::Bytes payload = writeChatHistory({entry("A", 1, 0, 0, u"one")});
    // Padding behind the record but inside the stated length is skipped, so the next entry is still found.
    const std::size_t lengthAt = 4 + 1 + 16;
    // The record's length is everything after those 27 bytes, the same count the cut test above
    // uses.
    const std::int32_t length = static_cast<std::int32_t>(payload.size() - 27);
    wire::Bytes padded = payload;
    padded.insert(padded.end(), {0xAA, 0xBB});
    for (int i = 0; i < 4; ++i)
        padded[lengthAt + i] = static_cast<std::uint8_t>((length + 2) >> (8 * i));
    const wire::Bytes second = writeChatHistory({entry("B", 2, 0, 0, u"two")});
    padded.insert(padded.end(), second.begin(), second.end());
    const auto read = readChatHistory(padded);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, "B");

    // A stated length shorter than the record is a bad entry.
    for (int i = 0; i < 4; ++i)
        payload[lengthAt + i] = static_cast<std::uint8_t>((length - 1) >> (8 * i));
    EXPECT_TRUE(readChatHistory(payload).empty());
}

TEST_F(HistoryFixture, NotesAreListedForTheOwnUserOrEverybody) {
    struct Case {
        std::int32_t author, to;
        bool listed;
    };
    // A note is listed when it is addressed to own id 7 or to everyone (0), including one's own
    // notes to everyone; 42 to 50 is not listed. Each listed note also pops up, which gives three
    // popups.
    const Case cases[] = {{42, 7, true}, {42, 0, true}, {7, 0, true}, {42, 50, false}};
    int expected = 0;
    for (const Case& c : cases) {
        const auto payload = recordPayload(c.author, c.to, wire::TextRecord::Note, u"note");
        chat.handleText(relayed(130, c.author), payload);
        expected += c.listed;
        EXPECT_EQ(chat.notes().count(), expected) << c.author << "->" << c.to;
    }
    EXPECT_EQ(host.notePopups.size(), 3u);
    EXPECT_EQ(chat.pages().findPage(kPublicPage), nullptr); // notes never reach the chat pages
    const NoteItem& first = chat.notes().item(0);
    // The caption is the arrival time from the pinned clock, and a new note starts as Pending.
    EXPECT_EQ(first.caption(), "14:32");
    EXPECT_EQ(first.label, "Ana");
    EXPECT_EQ(first.state(), "Pending");
    EXPECT_EQ(first.authorId, 42);
    EXPECT_EQ(first.record.toId, 7);
}

TEST_F(HistoryFixture, NoPopupWhenSwitchedOffOrPlayingBack) {
    const auto payload = recordPayload(42, 0, wire::TextRecord::Note, u"note");
    // Either the NoPopUpsOnPostIt setting or playback suppresses the popup, but the note is still
    // listed.
    settings.NoPopUpsOnPostIt = true;
    chat.handleText(relayed(130, 42), payload);
    settings.NoPopUpsOnPostIt = false;
    host.playback = true;
    chat.handleText(relayed(130, 42), payload);
    EXPECT_EQ(chat.notes().count(), 2);
    EXPECT_TRUE(host.notePopups.empty());
}

TEST_F(HistoryFixture, SendNoteBuildsAKindFiveRecord) {
    // A note made only of blanks and line breaks is refused.
    EXPECT_FALSE(chat.sendNote(0, " \r\n "));
    ASSERT_TRUE(chat.sendNote(42, "first\nsecond"));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code, 130);
    const auto rec = readRecord(host.sent[0].payload);
    EXPECT_EQ(rec.kind, 5);
    EXPECT_EQ(rec.fromId, 7);
    EXPECT_EQ(rec.toId, 42);
    // A lone \n becomes \r\n and a closing \r\n is added. Notes go out under code 130 with kind 5.
    EXPECT_EQ(rec.utf16(), u"first\r\nsecond\r\n");
    // Addressee 0 reads as everyone in the room; any other id reads as the participant's name.
    EXPECT_EQ(chat.noteAddresseeText(0), "All Attendees in the room");
    EXPECT_EQ(chat.noteAddresseeText(42), "Ana");
}

TEST_F(HistoryFixture, ListCommands) {
    for (const char16_t* t : {u"a", u"b", u"c"})
        chat.handleText(relayed(130, 50), recordPayload(50, 0, wire::TextRecord::Note, t));
    TSessionNotes& notes = chat.notes();
    // Completing item 1 changes its state text and strikes out its text column, while an untouched
    // row gives no font at all.
    notes.markComplete(1);
    EXPECT_EQ(notes.item(1).state(), "Complete");
    EXPECT_TRUE(notes.data(notes.index(1, TSessionNotes::ColText), Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(notes.data(notes.index(0, TSessionNotes::ColText), Qt::FontRole).isValid());

    ScriptedAsk ask;
    ask.answer = protocol::No;
    // Answering No keeps the item. Yes removes row 0, so "b" moves up to it.
    chat.deleteNoteCommand(0, ask.fn());
    EXPECT_EQ(notes.count(), 3);
    ask.answer = protocol::Yes;
    chat.deleteNoteCommand(0, ask.fn());
    EXPECT_EQ(notes.item(0).text, "b");
    EXPECT_EQ(ask.asked[0], "Are you sure you want to remove this item from the list?");

    // displayNote pops the note up again, the fourth popup after the three arrivals.
    chat.displayNote(0);
    ASSERT_EQ(host.notePopups.size(), 4u);
    EXPECT_EQ(host.notePopups.back().text, "b");

    host.moderator = true;
    // A moderator is asked about clearing for everybody and sends code 37. The list empties only
    // when handleNotesClear runs.
    chat.clearNotesCommand(ask.fn());
    EXPECT_EQ(ask.asked.back(), "Are you sure you want to clear all the items?");
    EXPECT_EQ(notes.count(), 2); // cleared when the server's 37 comes back
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code, 37);
    chat.handleNotesClear();
    EXPECT_EQ(notes.count(), 0);

    chat.handleText(relayed(130, 50), recordPayload(50, 0, wire::TextRecord::Note, u"d"));
    host.moderator = false;
    // With Yes still the answer, a non-moderator's local clear empties the list at once and sends
    // nothing.
    chat.clearNotesCommand(ask.fn());
    EXPECT_EQ(ask.asked.back(), "Are you sure you want to clear your local list?");
    EXPECT_EQ(notes.count(), 0);
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(HistoryFixture, SavedNotesQuoteWithBlanksAndKeepABackup) {
    chat.handleText(relayed(130, 50), recordPayload(50, 0, wire::TextRecord::Note, u"two words"));
    chat.handleText(relayed(130, 42), recordPayload(42, 0, wire::TextRecord::Note, u"plain"));
    chat.notes().markComplete(1);
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7));
    // Columns are caption, label, text, state and author id. A field containing a blank has each
    // blank doubled and a blank added on both sides, as " Teacher  (Moderator) " shows; plain
    // fields stay bare.
    const QStringList expected = {"Aulora Live Session Notes and Question",
                                  "Date: Mar-05-2024 09:07",
                                  "",
                                  "14:32, Teacher  (Moderator) , two  words ,Pending,50",
                                  "14:32,Ana,plain,Complete,42",
                                  "",
                                  ""};
    EXPECT_EQ(chat.notes().saveLines(now), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("notes.rtf");
    const QString bak = dir.filePath("notes.bak");
    // Seeds an existing file and an older backup, so the test can see which content survives.
    for (const auto& [file, content] : {std::pair{path, "previous"}, std::pair{bak, "oldest"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // After saving, notes.bak holds the previous file's content, and the file holds the lines
    // joined by CR LF with a final CR LF.
    ASSERT_TRUE(chat.notes().saveNotes(path, now));
    QFile saved(path), backup(bak);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected.join("\r\n") + "\r\n");
    EXPECT_EQ(backup.readAll(), "previous");
}
