/*
 * Drives the chat widgets with simulated keys, clicks and core events. It covers the composer's
 * single- and multi-line editors, the panel's send-to menu, permission modes, unread counts and
 * separate window, the post-it pop-ups, the note editor and the notes list. Panel tests share a
 * fixture that places the panel between two labels and routes the host's page requests back to it.
 * typingStates reads back the typing flags the core sent to the fake host. The last test checks
 * each window under pseudo-translation for untranslated texts and accessible names.
 */
#include "FakeChatHost.h"

#include "chat/ui/ChatComposer.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/ChatView.h"
#include "chat/ui/NoteEditor.h"
#include "chat/ui/NotesList.h"
#include "chat/ui/PostIt.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using namespace chat::ui;

namespace {

// Messages with code 151 carry the typing state as their first 32-bit integer. The result keeps
// send order, so one typed-and-sent line yields {1, 0}.
std::vector<std::int32_t> typingStates(const FakeChatHost& host) {
    std::vector<std::int32_t> states;
    for (const auto& m : host.sent)
        if (m.code == 151) {
            wire::ByteReader r(m.payload);
            states.push_back(r.i32());
        }
    return states;
}

struct PanelFixture : ::testing::Test {
    // Pages the core asks the host to bring forward are shown in this panel; showing kind 0, id 0
    // first makes the public view current.
    PanelFixture() : chat(host, settings) {
        host.showPage = [this](int kind, std::int32_t id) { panel->showChatPage(kind, id); };
        layout->addWidget(new QLabel("above"));
        // The labels above and below let the separate-window test check that the panel returns to
        // layout index 1, not just to the same parent.
        layout->addWidget(panel);
        layout->addWidget(new QLabel("below"));
        panel->showChatPage(0, 0);
    }
    QLineEdit* line() const { return panel->composer()->singleLineEditor(); }

    FakeChatHost host;
    protocol::Settings settings;
    TChat chat;
    // Members are destroyed in reverse order. Home, and the panel the layout made its child,
    // therefore go before chat, which the panel was built on.
    QWidget home;
    QVBoxLayout* layout = new QVBoxLayout(&home);
    TChatPanel* panel = new TChatPanel(chat);
};

} // namespace

TEST(Composer, TypingTransitionsAndEnterSends) {
    TChatComposer composer;
    QSignalSpy typing(&composer, &TChatComposer::typingChanged);
    QSignalSpy sent(&composer, &TChatComposer::sendRequested);
    QTest::keyClicks(composer.singleLineEditor(), "hey");
    QTest::keyClick(composer.singleLineEditor(), Qt::Key_Backspace);
    // typingChanged fires only when the editor goes between empty and non-empty, so three letters
    // and a backspace give one signal.
    ASSERT_EQ(typing.count(), 1); // only the empty -> non-empty change
    QTest::keyClick(composer.singleLineEditor(), Qt::Key_Return);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toString(), "he");
    // Clearing takes the editor back to empty, which is the second change and reports false.
    composer.clearEditor();
    ASSERT_EQ(typing.count(), 2);
    EXPECT_FALSE(typing[1][0].toBool());

    // Multi-line: Shift+Enter breaks the line, Enter sends.
    composer.toggleMultiLine();
    EXPECT_EQ(composer.height(), TChatComposer::kMultiLineHeight);
    QTest::keyClicks(composer.multiLineEditor(), "a");
    QTest::keyClick(composer.multiLineEditor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(composer.multiLineEditor(), "b");
    QTest::keyClick(composer.multiLineEditor(), Qt::Key_Enter);
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent[1][0].toString(), "a\nb");
}

TEST(Composer, DoubleClickSwapsEditorsCarryingTheText) {
    TChatComposer composer;
    QSignalSpy typing(&composer, &TChatComposer::typingChanged);
    composer.singleLineEditor()->setText("carry me");
    QTest::mouseDClick(composer.singleLineEditor(), Qt::LeftButton);
    EXPECT_TRUE(composer.isMultiLine());
    EXPECT_TRUE(composer.singleLineEditor()->isHidden());
    EXPECT_EQ(composer.multiLineEditor()->toPlainText(), "carry me");
    composer.multiLineEditor()->appendPlainText("two");
    // Back in one line, the two lines "carry me" and "two" are joined with a space.
    QTest::mouseDClick(composer.multiLineEditor()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(composer.isMultiLine());
    EXPECT_EQ(composer.height(), TChatComposer::kSingleLineHeight);
    EXPECT_EQ(composer.text(), "carry me two");
    // The setText call was the one change; the two swaps add none.
    EXPECT_EQ(typing.count(), 1); // swapping is not typing
}

// In the multi-line editor Enter and Ctrl+Enter send; Shift+Enter breaks the line.
TEST(Composer, EnterAndCtrlEnterSendFromTheMultiLineEditor) {
    TChatComposer composer;
    composer.toggleMultiLine();
    QSignalSpy sent(&composer, &TChatComposer::sendRequested);
    QPlainTextEdit* editor = composer.multiLineEditor();
    QTest::keyClicks(editor, "first");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "second");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toString(), "first\nsecond");
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent.count(), 2);
}

TEST(Composer, SmileyReplacesOneLineOrAppendsALine) {
    TChatComposer composer;
    QSignalSpy sent(&composer, &TChatComposer::sendRequested);
    composer.setText("draft");
    // In single-line mode the smiley replaces the draft and is sent alone.
    composer.insertSmileyAndSend(":-)");
    composer.toggleMultiLine();
    composer.setText("draft");
    // In multi-line mode it is added as a new line under the draft, and both go out together.
    composer.insertSmileyAndSend("LOL");
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent[0][0].toString(), ":-)");
    EXPECT_EQ(sent[1][0].toString(), "draft\nLOL");
}

TEST_F(PanelFixture, TypingAndSendingGoThroughTheCore) {
    QTest::keyClicks(line(), "hello");
    // Sending clears the line and ends typing, so three messages go out: typing on, the text (code
    // 130) with CRLF appended, then typing off.
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_TRUE(line()->text().isEmpty());
    EXPECT_EQ(typingStates(host), (std::vector<std::int32_t>{1, 0}));
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[1].code, 130);
    EXPECT_EQ(readRecord(host.sent[1].payload).utf16(), u"hello\r\n");

    // With the host disconnected the send does not happen and the draft stays in the editor.
    host.isConnected = false;
    QTest::keyClicks(line(), "unsent");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(line()->text(), "unsent"); // kept while the line cannot go out
}

TEST_F(PanelFixture, SendToMenuSelectsPages) {
    panel->rebuildSendToMenu();
    const auto actions = panel->sendToMenu()->actions();
    // The public page comes first, then a separator, then one entry per person in the order
    // expected here.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Public Messages");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Ana");
    EXPECT_EQ(actions[3]->text(), "Teacher (Moderator)");

    actions[3]->trigger();
    // The moderator's page has id 50 here. The header drops the role suffix the menu shows, and
    // the composer switches to private sending.
    EXPECT_EQ(panel->currentView(), panel->view(50));
    EXPECT_EQ(panel->header()->text(), "Teacher");
    EXPECT_EQ(chat.composerKind(), kPrivateKind);
    actions[0]->trigger();
    EXPECT_EQ(panel->currentView(), panel->view(0));
    EXPECT_EQ(panel->header()->text(), "Public Messages");

    // A private line arriving brings its page forward.
    chat.handleText(relayed(131, 42), recordPayload(42, 7, 1, u"psst"));
    EXPECT_EQ(panel->currentView(), panel->view(42));
    EXPECT_EQ(panel->currentView()->document(), chat.pages().findPage(42));
}

TEST_F(PanelFixture, PermissionModesChangeTheLook) {
    struct Case {
        int mode;
        bool moderator;
        bool composer, sendTo;
        const char* header;
        bool red;
        int checked;
    };
    // Columns: permission mode, whether the local user is moderator, composer and send-to visible,
    // header text, red header, and the menu item expected checked (-1 when none of items 0, 1 and
    // 3 is).
    const Case cases[] = {
        {3, false, false, false, "Public Messages - Disabled for users", true, 3},
        {0, false, true, true, "Public Messages", false, 0},
        {1, false, true, false, "Public Messages", false, 1},
        {2, false, true, true, "Public Messages", false, -1},
        {3, true, true, false, "Public Messages - Disabled for users", true, 3},
    };
    const QColor normal = panel->header()->palette().color(QPalette::WindowText);
    for (const Case& c : cases) {
        host.moderator = c.moderator;
        // Each case starts on private page 42, so the later check that the public view comes back
        // means something.
        chat.selectPrivate(42);
        panel->applyChatPermission(c.mode);
        EXPECT_EQ(panel->currentView(), panel->view(0)) << c.mode;
        EXPECT_EQ(!panel->composer()->isHidden(), c.composer) << c.mode;
        EXPECT_EQ(!panel->sendToButton()->isHidden(), c.sendTo) << c.mode;
        EXPECT_EQ(panel->header()->text(), c.header) << c.mode;
        // Only mode 3 turns the header red; the other modes keep the colour read before the loop.
        EXPECT_EQ(panel->header()->palette().color(QPalette::WindowText), c.red ? QColor(Qt::red) : normal) << c.mode;
        for (int m : {0, 1, 3})
            EXPECT_EQ(panel->permissionAction(m)->isChecked(), m == c.checked) << c.mode << " item " << m;
    }
}

TEST_F(PanelFixture, SeparateWindowBorrowsThePanelAndGivesItBack) {
    QSignalSpy changed(panel, &TChatPanel::separateWindowChanged);
    // Opening moves the panel into a new top-level window, so panel->window() is no longer home.
    panel->openSeparateWindow();
    QWidget* window = panel->window();
    ASSERT_NE(window, &home);
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // An opacity of 230 out of 255, about 0.90.
    EXPECT_NEAR(window->windowOpacity(), 230 / 255.0, 0.01);
    EXPECT_EQ(window->size(), QSize(500, 350));
    const QPoint offCentre = window->geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
    EXPECT_TRUE(panel->inSeparateWindow());

    QPointer<QWidget> guard(window);
    window->close();
    // The window is freed later, so the guard is polled; by then the panel must be back between
    // the labels.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    EXPECT_EQ(panel->parentWidget(), &home);
    EXPECT_EQ(layout->indexOf(panel), 1);
    EXPECT_FALSE(panel->inSeparateWindow());
    // separateWindowChanged fires with true on opening and with false on closing.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_FALSE(changed[1][0].toBool());
}

TEST(PostIt, NotesSlideInToTheSamePlaceAndStack) {
    protocol::Settings settings;
    TPostItBoard board(settings, [] { return false; });
    QPointer<TfrmPostIt> first = board.ShowNotePopup("Ana", "first", QTime(10, 0));
    QPointer<TfrmPostIt> second = board.ShowChatPopup("second", "Ana");
    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    // Pop-ups start just below the work area and slide up. Both come to rest at the same point, 5
    // pixels in from the work area's bottom-right corner, so the second lies over the first.
    EXPECT_EQ(first->y(), wa.y() + wa.height()); // starts just below the work area
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->slidingIn() && !second->slidingIn(); }, 5000));
    const QPoint resting(wa.x() + wa.width() - first->width() - 5, wa.y() + wa.height() - first->height() - 5);
    EXPECT_EQ(first->pos(), resting);
    EXPECT_EQ(second->pos(), resting);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    // A session note stays 60 seconds and a chat pop-up 20 seconds.
    EXPECT_EQ(first->displayTimeMs(), 60000);
    EXPECT_EQ(second->displayTimeMs(), 20000);
    EXPECT_TRUE(second->displayTimerActive());

    second->slideOut();
    // After sliding out the pop-up deletes itself, which the QPointer shows by going null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 5000)); // slid away and freed itself
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
}

TEST(PostIt, DoNotPopupBoxSuppressesTheNextPopups) {
    FakeChatHost host;
    protocol::Settings settings;
    TChat chat(host, settings);
    TPostItBoard board(settings, [&] { return host.playback; });
    // The check box reports through this callback, which here sets both pop-up flags at once.
    board.onDoNotPopup = [&](bool on) { settings.NoPopUpsOnPostIt = settings.DonPopUpChatMessages = on; };

    QPointer<TfrmPostIt> note = board.ShowChatPopup("hi", "Ana");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->doNotPopupBox()->isChecked());
    note->doNotPopupBox()->click();
    EXPECT_TRUE(settings.DonPopUpChatMessages);
    EXPECT_TRUE(settings.NoPopUpsOnPostIt);
    // With pop-ups turned off, ShowChatPopup returns null instead of a window.
    EXPECT_EQ(board.ShowChatPopup("again", "Ana"), nullptr);
    chat.handleText(relayed(130, 42), recordPayload(42, 0, wire::TextRecord::Note, u"note"));
    // A note from the server is still added to the notes model, but the host gets no pop-up
    // request.
    EXPECT_TRUE(host.notePopups.empty()); // the note is listed without a pop-up
    EXPECT_EQ(chat.notes().count(), 1);
    // Asking for a note pop-up directly still shows one, and its box reflects the setting already
    // on.
    QPointer<TfrmPostIt> shown = board.ShowNotePopup("Ana", "asked for", QTime(9, 0));
    EXPECT_TRUE(shown->doNotPopupBox()->isChecked());

    settings.DonPopUpChatMessages = false;
    // Playback mode alone, reported through the board's second constructor argument, suppresses
    // chat pop-ups even with the flag cleared.
    host.playback = true;
    EXPECT_EQ(board.ShowChatPopup("played back", "Ana"), nullptr);
    note->close();
    shown->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return note.isNull() && shown.isNull(); }, 5000));
}

TEST(NoteEditor, BlankNoteWarnsAndStaysOpen) {
    ScriptedAsk ask;
    TfrmNoteEditor editor("All Attendees in the room", ask.fn());
    EXPECT_EQ(editor.windowTitle(), "Send a Session Note");
    EXPECT_TRUE(editor.sendToField()->isReadOnly());
    editor.show();
    // Whitespace-only text counts as blank: sending asks once with the warning and leaves the
    // dialog visible.
    editor.noteField()->setPlainText("  \n ");
    editor.sendButton()->click();
    ASSERT_EQ(ask.asked.size(), 1);
    EXPECT_EQ(ask.asked[0], "Nothing to send. \r\nPlease type your note and press Send. To close without sending "
                            "press Cancel.");
    EXPECT_TRUE(editor.isVisible());
    editor.noteField()->setPlainText("a question");
    editor.sendButton()->click();
    // With text, the same click accepts the dialog.
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST(NotesList, CommandsFollowSelectionAndTheSwitch) {
    FakeChatHost host;
    protocol::Settings settings;
    TChat chat(host, settings);
    TNotesList list(chat);
    EXPECT_TRUE(list.acNewNote()->isEnabled());
    // Switch value 1 disables writing new notes while Clear All stays available.
    list.applyNotesSwitch(1);
    EXPECT_FALSE(list.acNewNote()->isEnabled());
    EXPECT_TRUE(list.acClearAll()->isEnabled());

    chat.handleText(relayed(130, 42), recordPayload(42, 0, wire::TextRecord::Note, u"note"));
    // Display needs a selected note. Selecting row 0 enables it, and Complete then changes that
    // note's state.
    EXPECT_FALSE(list.acDisplay()->isEnabled());
    list.view()->setCurrentIndex(chat.notes().index(0, 0));
    EXPECT_TRUE(list.acDisplay()->isEnabled());
    list.acComplete()->trigger();
    EXPECT_EQ(chat.notes().item(0).state(), "Complete");
    // Earlier pop-up requests are cleared, so the count shows only the one Display asks for.
    host.notePopups.clear();
    list.acDisplay()->trigger();
    EXPECT_EQ(host.notePopups.size(), 1u);
}

TEST(ChatPanel, SurvivesTheCoreGoingFirst) {
    FakeChatHost host;
    protocol::Settings settings;
    auto chat = std::make_unique<TChat>(host, settings);
    chat->pages().addChatLine(0, "Ana", false, false, kColorOtherLine, "hello :-)");
    TChatPanel panel(*chat);
    panel.showChatPage(0, 0);
    panel.show();
    // The core is destroyed first; the resize and the pending events must not reach it, and the
    // view ends up empty.
    chat.reset();
    panel.resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.currentView()->toPlainText().isEmpty());
}

// A private line brings its page forward; the public lines that come meanwhile are counted until the public page is
// shown again.
TEST_F(PanelFixture, PagesWithUnreadLinesAreMarkedUntilShown) {
    chat.pages().addChatLine(42, QStringLiteral("Ana"), false, true, 0, QStringLiteral("psst"));
    // Showing page 42 makes it current, so its later lines are seen at once while public ones pile
    // up.
    panel->showChatPage(1, 42);
    chat.pages().addChatLine(kPublicPage, QStringLiteral("Bob"), false, true, 0, QStringLiteral("one"));
    chat.pages().addChatLine(kPublicPage, QStringLiteral("Bob"), false, true, 0, QStringLiteral("two"));
    chat.pages().addChatLine(42, QStringLiteral("Ana"), false, true, 0, QStringLiteral("seen at once"));
    EXPECT_EQ(panel->unreadLines(kPublicPage), 2);
    EXPECT_EQ(panel->unreadLines(42), 0);
    // The send-to button shows the unread total in bold; the menu's public entry shows it in
    // brackets.
    EXPECT_EQ(panel->sendToButton()->text(), "2");
    EXPECT_TRUE(panel->sendToButton()->font().bold());
    panel->rebuildSendToMenu();
    EXPECT_EQ(panel->sendToButton()->menu()->actions().front()->text(), "Public Messages (2)");

    // Showing the public page through the menu zeroes its count and restores the plain button.
    panel->sendToButton()->menu()->actions().front()->trigger();
    EXPECT_EQ(panel->unreadLines(kPublicPage), 0);
    EXPECT_EQ(panel->sendToButton()->text(), "");
    EXPECT_FALSE(panel->sendToButton()->font().bold());
}

// Under the build's pseudo-translation every chat window shows translated texts with room for them, and every
// control has a name a screen reader reads out.
TEST(ChatWindows, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    FakeChatHost host;
    protocol::Settings settings;
    TChat chat(host, settings);

    TChatPanel panel(chat);
    panel.resize(320, 400);
    // The smiley menu is passed to each check as a set of widgets to leave out.
    const QSet<const QWidget*> smileys{panel.findChild<QMenu*>(QStringLiteral("smileyMenu"))};
    testing_support::expectReadyForTranslation(panel, QStringLiteral("chat-panel-pseudo.png"), smileys);
    QMenu menu;
    panel.fillChatMenu(menu);
    EXPECT_TRUE(testing_support::untranslatedTexts(menu, smileys).isEmpty())
        << testing_support::untranslatedTexts(menu, smileys).join(u'\n').toStdString();

    TfrmNoteEditor editor("All Attendees in the room", ScriptedAsk().fn());
    testing_support::expectReadyForTranslation(editor, QStringLiteral("note-editor-pseudo.png"),
                                               {editor.sendToField()});
    TNotesList notes(chat);
    testing_support::expectReadyForTranslation(notes, QStringLiteral("notes-list-pseudo.png"));
    TfrmPostIt postIt(TfrmPostIt::Kind::SessionNote, "Ann", "a note", QTime(10, 30), false);
    // The post-it's own data, the sender's name and time, is shown by widgets that are likewise
    // left out of the check.
    const auto own = testing_support::widgetsShowing(postIt, {"Ann", "10:30"});
    testing_support::expectReadyForTranslation(postIt, QStringLiteral("post-it-pseudo.png"), own);
}
