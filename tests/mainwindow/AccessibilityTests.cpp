// Every control of the main window can be reached and told apart without a mouse or eyes: each widget that
// takes the keyboard focus has a name a screen reader reads out, and Tab walks through every one shown.

#include "WindowFixture.h"

#include "support/WindowChecks.h"

#include <QMenuBar>

using mainwindow_testing::WindowTest;

TEST_F(WindowTest, EveryFocusableControlHasAnAccessibleName) {
    attachAndShow();
    const QStringList unnamed = testing_support::unnamedControls(window);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

TEST_F(WindowTest, TabReachesEveryShownControl) {
    attachAndShow();
    testing_support::expectTabReachesAll(window);
}

// Under the build's pseudo-translation the menus of the main window are all translated.
TEST_F(WindowTest, TheMenusAreTranslated) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    app::TfAuloraMain translated;
    QStringList untranslated;
    for (QMenu* menu : translated.menuBar()->findChildren<QMenu*>())
        untranslated << testing_support::untranslatedTexts(*menu);
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(u'\n').toStdString();
    translated.resize(1024, 768);
    translated.show();
    testing_support::saveShot(translated, QStringLiteral("main-window-pseudo.png"));
}
