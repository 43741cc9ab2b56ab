/*
 * Tests TMessageBox in two ways: the static choice of default and escape buttons from a set of
 * button flags, and real modal runs. In each run test a zero-delay timer fires once run() has
 * entered its event loop, so the lambda sees the shown box, checks it, then clicks or presses a
 * key. That click or key ends the loop, and run()'s answer is compared.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace protocol;
using ui::TMessageBox;

TEST(MessageBox, DefaultAndEscapeButtons) {
    struct Case {
        unsigned buttons;
        Button def;
        Button esc;
    };
    // Abort | Retry | Ignore has no escape button, so its row expects NoButton; the second run
    // test shows Escape doing nothing then.
    const Case cases[] = {
        {OK, OK, OK},
        {Yes | No, Yes, No},
        {Yes | No | Cancel, Yes, Cancel},
        {OK | Cancel, OK, Cancel},
        {Abort | Retry | Ignore, Retry, NoButton},
        {Yes | All | Cancel, Yes, Cancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMessageBox::defaultButton(c.buttons), c.def) << c.buttons;
        EXPECT_EQ(TMessageBox::escapeButton(c.buttons), c.esc) << c.buttons;
    }
}

TEST(MessageBox, ButtonsInOrderSizeAndAnswers) {
    TMessageBox box(QStringLiteral("Clear?\r\nReally."), BoxKind::Confirmation, Cancel | All | Yes);
    // The timer only fires inside run(), so the layout and sizes checked here are those of the
    // shown box.
    QTimer::singleShot(0, &box, [&] {
        QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
        // Buttons are sorted by x position because findChildren order is not screen order; flags
        // Cancel | All | Yes still show as Yes, Cancel, All.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_EQ(buttons[0]->text(), "&Yes");
        EXPECT_EQ(buttons[1]->text(), "Cancel");
        EXPECT_EQ(buttons[2]->text(), "&All");
        EXPECT_TRUE(buttons[0]->isDefault());
        EXPECT_GE(box.width(), 375);
        EXPECT_GE(box.height(), 180);
        EXPECT_EQ(box.windowTitle(), "Aulora Live Virtual Room");
        // Clicking the last button ends run() with All.
        buttons[2]->click();
    });
    EXPECT_EQ(box.run(), All);
}

TEST(MessageBox, EscapeAnswersTheEscapeButtonOrNothing) {
    TMessageBox box(QStringLiteral("Exit?"), BoxKind::Confirmation, Yes | No);
    QTimer::singleShot(0, &box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
    // Escape answers the escape button, No for Yes | No.
    EXPECT_EQ(box.run(), No);

    TMessageBox stubborn(QStringLiteral("Retry?"), BoxKind::Error, Abort | Retry);
    QTimer::singleShot(0, &stubborn, [&] {
        QTest::keyClick(&stubborn, Qt::Key_Escape);
        // With no escape button the box stays open after Escape, and only the Abort click ends it.
        EXPECT_TRUE(stubborn.isVisible());
        stubborn.findChild<QPushButton*>(QStringLiteral("&Abort"))->click();
    });
    EXPECT_EQ(stubborn.run(), Abort);
}

TEST(MessageBox, LongTextWrapsWithinHalfTheScreen) {
    // Replacing each "wwwww" in 2000 letters with "word " gives 400 short words with spaces where
    // the text can wrap.
    TMessageBox box(QString(2000, u'w').replace(QStringLiteral("wwwww"), QStringLiteral("word ")), BoxKind::Information,
                    OK);
    QTimer::singleShot(0, &box, [&] {
        const int half = QApplication::primaryScreen()->availableGeometry().width() / 2;
        // On a screen 1280 pixels wide, half is 640, so the box may be at most 790 wide.
        EXPECT_LE(box.width(), half + 150); // text at most half the screen, plus icon and margins
        box.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(box.run(), OK);
}
