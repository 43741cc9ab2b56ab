// Push-to-talk without a keyboard hook: the main window's own key events, wherever the focus sits in it.

#include "WindowFixture.h"

#include "audio/PushToTalk.h"
#include "audio/ui/PushToTalkKeys.h"
#include "platform/KeyboardHook.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace mainwindow_testing;

TEST_F(WindowTest, PushToTalkFollowsTheWindowsOwnKeysUnlessAHookIsActive) {
    audio::TPushToTalk pushToTalk(hub());
    new audio::ui::TPushToTalkKeys(pushToTalk, window);
    QSignalSpy pressed(&pushToTalk, &audio::TPushToTalk::pressed);
    QSignalSpy released(&pushToTalk, &audio::TPushToTalk::released);
    auto* chatBox = new QLineEdit(window.leftColumn());
    chatBox->show();
    QWidget elsewhere; // another window of the program
    elsewhere.show();
    show();
    EXPECT_EQ(pushToTalk.modeText(), "Push to Talk (Ctrl): works while this window has the focus");

    // Typing in a child of the window: the key passes up through its parents but counts once.
    QTest::keyPress(chatBox, Qt::Key_Control);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(chatBox, &repeat);
    QTest::keyRelease(chatBox, Qt::Key_Control);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);

    // Other keys, other windows.
    QTest::keyClick(chatBox, Qt::Key_Shift);
    QTest::keyClick(&elsewhere, Qt::Key_Control);
    EXPECT_EQ(pressed.count(), 1);

    hub().settings().PushToTalkKey = 27;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(released.count(), 2);
    hub().settings().PushToTalkKey = 0;
    EXPECT_EQ(pushToTalk.modeText(), "Push to Talk: off");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 2);

    // With a hook the window's keys do not count: the hook reports them too, from every window.
    hub().settings().PushToTalkKey = 17;
    QSignalSpy mode(&pushToTalk, &audio::TPushToTalk::modeChanged);
    pushToTalk.setHookState(true, QStringLiteral("X11 keyboard hook"));
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode[0][0].toString(), "Push to Talk (Ctrl): works in every window (X11 keyboard hook)");
    EXPECT_TRUE(hub().keyboardHookActive());
    QTest::keyClick(chatBox, Qt::Key_Control);
    EXPECT_EQ(pressed.count(), 2);
    pushToTalk.hookKey(17, platform::keyData(true, false, 37));
    pushToTalk.hookKey(17, platform::keyData(true, true, 37));
    pushToTalk.hookKey(16, platform::keyData(true, false, 50));
    pushToTalk.hookKey(17, platform::keyData(false, false, 37));
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(released.count(), 3);
}
