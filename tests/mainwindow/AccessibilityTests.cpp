// Every control of the main window can be reached and told apart without a mouse or eyes: each widget that
// takes the keyboard focus has a name a screen reader reads out, and Tab walks through every one shown.

#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QTest>

using mainwindow_testing::WindowTest;

namespace {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

QString describe(QWidget* w) {
    return QStringLiteral("%1 '%2' in %3")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             w->parentWidget() ? QString::fromLatin1(w->parentWidget()->metaObject()->className()) : QString());
}

} // namespace

TEST_F(WindowTest, EveryFocusableControlHasAnAccessibleName) {
    attachAndShow();
    QStringList unnamed;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && accessibleName(w).isEmpty())
            unnamed << describe(w);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

TEST_F(WindowTest, TabReachesEveryShownControl) {
    attachAndShow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSet<QWidget*> shown;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Of an exclusive group (the navigation buttons) Tab reaches the checked one; the arrows move on.
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && button->group() && button->group()->exclusive() && !button->isChecked())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy())
            shown.insert(w);
    }
    ASSERT_FALSE(shown.isEmpty());
    QSet<QWidget*> reached;
    for (int i = 0; i < 4 * shown.size() && reached.size() < shown.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        if (QWidget* f = QApplication::focusWidget(); shown.contains(f))
            reached.insert(f);
    }
    QStringList missed;
    for (QWidget* w : shown)
        if (!reached.contains(w))
            missed << describe(w);
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
}
