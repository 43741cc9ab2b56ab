/*
 * Tests the chat core TChat against FakeChatHost. Received text, typing, permission and clear
 * messages go in through the handle* calls, using headers built by relayed. The tests then read
 * back the page documents and what the fake recorded: sends, popups, beeps and posted events. User
 * commands such as sendChatText, clearCommand and the select calls are checked by decoding the
 * fake's recorded sends. The fixture routes the host's show-page hook back into showChatPage and
 * pins the clock, so page creation and time text are deterministic.
 */
#include "FakeChatHost.h"

#include "chat/ChatHistory.h"
#include "wire/Text.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;

namespace {

struct ChatFixture : ::testing::Test {
    ChatFixture() : chat(host, settings) {
        // Sends every posted show-page request straight back into the core, standing in for the
        // main window's event handling.
        host.showPage = [this](int kind, std::int32_t id) { chat.showChatPage(kind, id); };
        chat.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 32)); });
    }

    QString publicText() const {
        // pages() is called here through a non-const TChat, so the const helper casts. findPage
        // gives null until a line has created the page, hence the empty-string fallback.
        const QTextDocument* doc = const_cast<TChat&>(chat).pages().findPage(kPublicPage);
        return doc ? doc->toPlainText() : QString();
    }
    QString pageText(std::int32_t key) { return chat.pages().findPage(key)->toPlainText(); }
    // The record's claimed author and the relaying header's author are the same id, so both agree
    // unless a test builds them apart.
    void receive(std::uint16_t code, std::int32_t author, std::int32_t to, std::uint16_t kind, const char16_t* text) {
        const auto payload = recordPayload(author, to, kind, text);
        chat.handleText(relayed(code, author), payload);
    }

    FakeChatHost host;
    protocol::Settings settings;
    TChat chat;
};

} // namespace

TEST_F(ChatFixture, PublicLinesGetLabelTimeAndColour) {
    settings.ShowChatTiming = true;
    chat.pages().setShowTiming(true);
    // Blanks around the text are trimmed. Labels come from the fake's people: 50 gets
    // "(Moderator)", own id 7 shows "Me" and unknown 99 shows "Unknown".
    receive(130, 50, 0, 0, u"  hello  ");
    receive(130, 7, 0, 0, u"mine");
    receive(130, 99, 0, 0, u"who?");
    EXPECT_EQ(publicText(), "Teacher (Moderator) [14:32] \nhello\nMe [14:32] \nmine\nUnknown [14:32] \nwho?\n");
    // Each public line posts a show request for page kind 0 and the author's id.
    EXPECT_EQ(host.shown, (std::vector<std::pair<int, std::int32_t>>{{0, 50}, {0, 7}, {0, 99}}));
}

TEST_F(ChatFixture, EmptyRecordsShowNothingAndShortOnesThrow) {
    wire::TextRecord empty;
    empty.fromId = 42;
    wire::ByteWriter w;
    empty.write(w);
    // A record without text adds nothing, not even the public page.
    chat.handleText(relayed(130, 42), w.buffer());
    EXPECT_EQ(chat.pages().findPage(kPublicPage), nullptr);
    const auto payload = recordPayload(42, 0, 0, u"cut short");
    // A payload cut three bytes short fails to parse and throws WireError instead of adding a
    // partial line.
    EXPECT_THROW(chat.handleText(relayed(130, 42), std::span(payload).first(payload.size() - 3)), wire::WireError);
}

TEST_F(ChatFixture, LegacyCodesCarryCodePageText) {
    wire::TextRecord r;
    r.fromId = 42;
    r.text = {'c', 'a', 'f', 0xE9, 0, 'x'}; // stops at the first zero byte
    r.textBytes = static_cast<std::uint16_t>(r.text.size());
    wire::ByteWriter w;
    r.write(w);
    // Code 4 carries the text as bytes rather than UTF-16; the expected page shows 0xE9 read as é.
    chat.handleText(relayed(4, 42), w.buffer());
    EXPECT_EQ(publicText(), QString::fromUtf8("Ana\ncaf\u00e9\n"));
}

TEST_F(ChatFixture, TheAuthorIsTheRelayedSenderNotTheRecordsClaim) {
    const auto payload = recordPayload(50, 0, 0, u"I am the teacher"); // forged fromId
    // The header's author 42 is used instead of the record's fromId 50, so the label is Ana and
    // not the moderator label.
    chat.handleText(relayed(130, 42), payload);
    EXPECT_TRUE(publicText().startsWith("Ana\n"));
}

TEST_F(ChatFixture, PrivateLineFromAnotherSelectsThatCorrespondent) {
    // A private line from 42 to own id 7 lands on page 42 and switches the composer to private,
    // with 42 as addressee.
    receive(131, 42, 7, 1, u"psst");
    EXPECT_EQ(pageText(42), "Ana\npsst\n");
    EXPECT_EQ(chat.composerKind(), kPrivateKind);
    EXPECT_EQ(chat.addressee(), 42);
    EXPECT_EQ(chat.visiblePage(), 42);

    ASSERT_TRUE(chat.sendChatText("back at you"));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code, 131);
    // The reply takes own id 7 and room 3 from the host, the selected addressee 42 and kind 1, and
    // the text gets a CR LF appended.
    const auto rec = readRecord(host.sent[0].payload);
    EXPECT_EQ(rec.fromId, 7);
    EXPECT_EQ(rec.toId, 42);
    EXPECT_EQ(rec.room, 3);
    EXPECT_EQ(rec.kind, 1);
    EXPECT_EQ(rec.utf16(), u"back at you\r\n");

    // The server's echo of the own private line lands on the addressee's page, in blue.
    receive(131, 7, 42, 1, u"back at you");
    EXPECT_EQ(pageText(42), "Ana\npsst\nMe\nback at you\n");
}

TEST_F(ChatFixture, PublicLineDoesNotRedirectAComposerOnAPrivatePage) {
    // Once the composer is on a private page, an incoming public line leaves it there. Only after
    // selectPublic does a public line keep it public.
    chat.selectPublic();
    chat.selectPrivate(42);
    receive(130, 50, 0, 0, u"to all");
    EXPECT_EQ(chat.composerKind(), kPrivateKind);
    EXPECT_EQ(chat.addressee(), 42);
    EXPECT_EQ(chat.visiblePage(), 42);

    chat.selectPublic();
    receive(130, 50, 0, 0, u"again");
    EXPECT_EQ(chat.composerKind(), kPublicKind);
}

TEST_F(ChatFixture, ShowChatPageRules) {
    // Kind 2, and private pages with id 0 or with one's own id, all give an empty result.
    EXPECT_FALSE(chat.showChatPage(2, 42));
    EXPECT_FALSE(chat.showChatPage(1, 0));
    EXPECT_FALSE(chat.showChatPage(1, 7)); // never a private page with oneself
    const auto first = chat.showChatPage(0, 0);
    ASSERT_TRUE(first);
    // The first request creates the public page and asks to bring it forward; a repeated request
    // does not.
    EXPECT_TRUE(first->bringForward);
    EXPECT_EQ(first->header, "Public Messages");
    const auto again = chat.showChatPage(0, 0);
    EXPECT_FALSE(again->bringForward); // an existing public page is not brought forward
    // With 42 removed from the participant list, the header falls back to "Unknown User".
    host.people.erase(42);
    EXPECT_EQ(chat.showChatPage(1, 42)->header, "Unknown User");
}

TEST_F(ChatFixture, PopupsOnlyForLinesThatWouldGoUnseen) {
    // Trace: with the chat hidden, a public line from 42 pops up, but one's own line does not.
    // With a separate window, the public line counts as seen, yet the private line still pops up.
    // Once the chat is visible, nothing pops up, leaving two popups.
    host.visible = false;
    receive(130, 42, 0, 0, u"a");
    receive(130, 7, 0, 0, u"own");
    host.separate = true;
    receive(130, 42, 0, 0, u"seen in the separate window");
    receive(131, 42, 7, 1, u"private still pops up");
    host.visible = true;
    receive(131, 42, 7, 1, u"visible");
    ASSERT_EQ(host.chatPopups.size(), 2u);
    EXPECT_EQ(host.chatPopups[0].text, "a");
    EXPECT_EQ(host.chatPopups[1].text, "private still pops up");
}

TEST_F(ChatFixture, BeepsOnNewMessagesUnlessPlayingBack) {
    settings.BeepOnNewMessage = true;
    receive(130, 42, 0, 0, u"a");
    host.playback = true;
    receive(130, 42, 0, 0, u"b");
    // Only the live line beeps (400 Hz for 10 ms); the line received during playback makes no
    // sound.
    EXPECT_EQ(host.beeps, (std::vector<std::pair<int, int>>{{400, 10}}));
}

TEST_F(ChatFixture, TypingFlagFollowsTheEditor) {
    // Only changes of the flag go out, so the repeated true sends nothing. This gives 1, 0, 1 and
    // then 0 from the empty send.
    chat.editorTextChanged(true);
    chat.editorTextChanged(true);
    chat.editorTextChanged(false);
    chat.editorTextChanged(true);
    EXPECT_FALSE(chat.sendChatText("")); // an empty send while typing clears the mark
    std::vector<std::int32_t> states;
    for (const auto& m : host.sent) {
        EXPECT_EQ(m.code, 151);
        // Each typing payload starts with the state as a 32-bit integer.
        wire::ByteReader r(m.payload);
        states.push_back(r.i32());
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{1, 0, 1, 0}));
    EXPECT_FALSE(chat.typing());

    wire::ByteWriter w;
    w.i32(1);
    // An incoming typing message reaches the host with the relayed author's id and the state.
    chat.handleTyping(relayed(151, 42), w.buffer());
    EXPECT_EQ(host.typing, (std::vector<std::pair<std::int32_t, int>>{{42, 1}}));
}

TEST_F(ChatFixture, NothingIsSentOrLostWhileDisconnected) {
    host.isConnected = false;
    // sendChatText reports false while disconnected.
    EXPECT_FALSE(chat.sendChatText("keep me"));
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(ChatFixture, ClearingAsksAndModeratorsCanClearForAll) {
    receive(130, 42, 0, 0, u"line");
    ScriptedAsk ask;
    // A moderator who answers All makes the core send code 163 with an empty payload. The pages
    // are wiped only when handleClear runs.
    ask.answer = protocol::All;
    host.moderator = true;
    chat.clearCommand(ask.fn());
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code, 163);
    EXPECT_TRUE(host.sent[0].payload.empty());
    EXPECT_FALSE(publicText().isEmpty()); // All clears nothing locally; the server's 163 does
    EXPECT_TRUE(ask.asked[0].startsWith("You are about to clear the text messages?\r\n"));

    chat.handleClear();
    EXPECT_TRUE(publicText().isEmpty());

    receive(130, 42, 0, 0, u"line");
    // Non-moderators get a yes/no question. No keeps the text, and Yes clears it locally without
    // sending, so the sent count stays at one.
    host.moderator = false;
    ask.answer = protocol::No;
    chat.clearCommand(ask.fn());
    EXPECT_EQ(ask.asked[1], "Do you want to clear all text messages?");
    EXPECT_FALSE(publicText().isEmpty());
    ask.answer = protocol::Yes;
    chat.clearCommand(ask.fn());
    EXPECT_TRUE(publicText().isEmpty());
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST(ChatPermission, PresentationPerMode) {
    struct Case {
        int mode;
        bool moderator;
        bool composer, sendTo;
        int checked;
        const char* header;
        bool red;
    };
    // Modes 0 to 3 are presentable, and mode 2 checks no menu entry (-1). Mode 3 hides the
    // composer from non-moderators and turns the header red. Modes outside 0..3 give no
    // presentation.
    const Case cases[] = {
        {0, false, true, true, 0, "Public Messages", false},
        {1, false, true, false, 1, "Public Messages", false},
        {2, false, true, true, -1, "Public Messages", false},
        {3, false, false, false, 3, "Public Messages - Disabled for users", true},
        {3, true, true, false, 3, "Public Messages - Disabled for users", true},
    };
    for (const Case& c : cases) {
        const auto v = presentChatPermission(c.mode, c.moderator);
        ASSERT_TRUE(v) << c.mode;
        EXPECT_EQ(v->composerVisible, c.composer) << c.mode;
        EXPECT_EQ(v->sendToVisible, c.sendTo) << c.mode;
        EXPECT_EQ(v->checkedMode, c.checked) << c.mode;
        EXPECT_EQ(v->header, c.header) << c.mode;
        EXPECT_EQ(v->headerRed, c.red) << c.mode;
    }
    EXPECT_FALSE(presentChatPermission(4, true));
    EXPECT_FALSE(presentChatPermission(-1, true));
}

TEST_F(ChatFixture, PermissionAndNotesSwitchRepliesArePosted) {
    wire::ByteWriter w;
    w.i32(3);
    // The same four-byte buffer holding 3 feeds both handlers, and each handler posts its value to
    // the host.
    chat.handleChatPermission(w.buffer());
    chat.handleNotesSwitch(w.buffer());
    EXPECT_EQ(chat.chatPermission(), 3);
    EXPECT_EQ(host.permissionPosts, std::vector<int>{3});
    EXPECT_EQ(host.notesSwitchPosts, std::vector<int>{3});

    chat.setChatPermission(1); // not a moderator: nothing goes out
    chat.toggleNotes();
    EXPECT_TRUE(host.sent.empty());
    host.moderator = true;
    // As moderator, setChatPermission sends 129 and toggleNotes sends 138 with a four-byte zero,
    // because the last switch value received was 3.
    chat.setChatPermission(1);
    chat.toggleNotes(); // switch is non-zero, so the toggle enables
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].code, 129);
    EXPECT_EQ(host.sent[1].code, 138);
    EXPECT_EQ(host.sent[1].payload, (wire::Bytes{0, 0, 0, 0}));
}

TEST_F(ChatFixture, HistoryRequestCarriesMaxChatSize) {
    settings.MaxChatSize = 4096;
    chat.requestChatHistory();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code, 162);
    // 4096 is 0x1000, written little-endian as 00 10 00 00.
    EXPECT_EQ(host.sent[0].payload, (wire::Bytes{0x00, 0x10, 0, 0}));
}

TEST_F(ChatFixture, FontSizeAndTimingAreStored) {
    // Each setter updates the settings struct, asks the host to store the value under the field's
    // name, and passes it on to the pages.
    chat.setFontSize(12);
    chat.toggleShowTiming();
    EXPECT_EQ(settings.ChatFontSize, 12);
    EXPECT_TRUE(settings.ShowChatTiming);
    EXPECT_EQ(host.stored["ChatFontSize"], 12);
    EXPECT_EQ(host.stored["ShowChatTiming"], true);
    EXPECT_EQ(chat.pages().fontSize(), 12);
    EXPECT_TRUE(chat.pages().showTiming());
}

TEST(ChatLabels, SendToMenuAndProposedNames) {
    const std::vector<Participant> everybody = {{7, "Me", 0}, {42, "Ana", 999}, {50, "Teacher", 1000}};
    // Own id 7 is left out of the Send To entries. Teacher, with 1000, gets the moderator label;
    // Ana, with 999, does not.
    const auto entries = sendToEntries(everybody, 7);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Ana");
    EXPECT_EQ(entries[1].text, "Teacher (Moderator)");
    EXPECT_EQ(entries[1].id, 50);
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7));
    // The names put the month abbreviation, day, year and an hour-minute stamp without separator,
    // in that order.
    EXPECT_EQ(proposedChatFileName(t), "Aulora Text Messages Mar-05-2024 0907.rtf");
    EXPECT_EQ(proposedNotesFileName(t), "Aulora Session Notes Mar-05-2024 0907.txt");
}
