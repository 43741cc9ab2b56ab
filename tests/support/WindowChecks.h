#pragma once
// Checks a window's texts and controls as a user of another language, of a screen reader or of the keyboard
// alone meets them: every text translated (under the build's pseudo-translation), none cut, every control named
// and reached by Tab. Each check returns what failed, one line per widget, so a test prints the whole list.
// Header only: the support library itself links no widget library.

#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace testing_support {

/// The build's pseudo-translation (accented, about 30 % longer, in brackets), installed while this lives.
class PseudoTranslation {
public:
    PseudoTranslation() {
        // ctest names the build's bin/ folder; a test program started by hand finds it above itself.
        QStringList folders{qEnvironmentVariable("AULORA_BIN") + QStringLiteral("/translations")};
        for (QDir up(QCoreApplication::applicationDirPath()); up.cdUp();)
            folders << up.filePath(QStringLiteral("bin/translations"));
        for (const QString& folder : folders)
            if ((m_loaded = m_translator.load(QStringLiteral("aulora_en_XA"), folder)))
                break;
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~PseudoTranslation() { QCoreApplication::removeTranslator(&m_translator); }
    PseudoTranslation(const PseudoTranslation&) = delete;
    PseudoTranslation& operator=(const PseudoTranslation&) = delete;
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

inline QString describeWidget(const QWidget* w) {
    return QStringLiteral("%1 '%2' in %3")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             w->parentWidget() ? QString::fromLatin1(w->parentWidget()->metaObject()->className()) : QString());
}

/// A text the pseudo-translation made: a bracketed text with its tildes. Texts without a word (numbers, symbols,
/// single letters) need no translation.
inline bool isTranslated(const QString& text) {
    const auto letters = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    return letters < 2 || (text.contains(u'[') && text.contains(u'~'));
}

/// The user texts of `root` and its children still in their source language: titles, labels, buttons, group
/// boxes, tabs, placeholders, tooltips, accessible names, and the actions of menus and tool bars. Widgets in
/// `skip` (and theirs children) show the user's own data.
inline QStringList untranslatedTexts(QWidget& root, const QSet<const QWidget*>& skip = {}) {
    QStringList found;
    const auto check = [&found](const QWidget* w, const char* what, const QString& text) {
        if (!isTranslated(text))
            found << QStringLiteral("%1 of %2: %3").arg(QString::fromLatin1(what), describeWidget(w), text);
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (const QWidget* w : widgets) {
        bool skipped = false;
        for (const QWidget* p = w; p && !skipped; p = p->parentWidget())
            skipped = skip.contains(p);
        if (skipped)
            continue;
        // The product's name stays the same in every language.
        if (w->isWindow() && w->windowTitle() != QCoreApplication::applicationName())
            check(w, "title", w->windowTitle());
        check(w, "tooltip", w->toolTip());
        check(w, "accessible name", w->accessibleName());
        if (const auto* label = qobject_cast<const QLabel*>(w))
            check(w, "text", label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check(w, "text", button->text());
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            check(w, "title", box->title());
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            check(w, "placeholder", edit->placeholderText());
        if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                check(w, "tab", tabs->tabText(i));
        for (const QAction* action : w->actions()) {
            check(w, "action", action->text());
            check(w, "action tooltip", action->toolTip() == action->text() ? QString() : action->toolTip());
            if (const QMenu* menu = action->menu(); menu && !skip.contains(menu))
                for (const QAction* item : menu->actions())
                    check(menu, "menu item", item->text());
        }
    }
    return found;
}

/// The labels and buttons of `root` whose text includes one of `data`: the user's own texts, left out of the
/// translation check.
inline QSet<const QWidget*> widgetsShowing(QWidget& root, const QStringList& data) {
    QSet<const QWidget*> found;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const QString text = w->property("text").toString();
        if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) &&
            std::any_of(data.begin(), data.end(), [&text](const QString& d) { return text.contains(d); }))
            found << w;
    }
    return found;
}

/// The shown labels, buttons and group boxes of `root` with less room than their text needs.
inline QStringList clippedTexts(QWidget& root) {
    QStringList found;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisible() ||
            !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)))
            continue;
        auto* label = qobject_cast<QLabel*>(w);
        if (label && (label->text().isEmpty() || !label->pixmap().isNull()))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().isEmpty())
            continue; // a picture alone
        const bool wraps = label && label->wordWrap();
        if (wraps ? w->height() < label->heightForWidth(w->width()) : w->width() < w->minimumSizeHint().width())
            found << QStringLiteral("%1: %2 wide, %3 needed")
                         .arg(describeWidget(w))
                         .arg(w->width())
                         .arg(wraps ? label->heightForWidth(w->width()) : w->minimumSizeHint().width());
    }
    return found;
}

inline QString accessibleNameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

/// The controls of `root` that take the keyboard focus but have no name for a screen reader to read out.
inline QStringList unnamedControls(QWidget& root) {
    QStringList found;
    // Popups (a combo box's list) are windows of their own, named by the control that opens them.
    for (QWidget* w : root.findChildren<QWidget*>())
        if (w->window() == root.window() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy() &&
            accessibleNameOf(w).isEmpty())
            found << describeWidget(w);
    return found;
}

/// The shown, enabled controls of the active window `root` that Tab never reaches. Of an exclusive button group
/// Tab reaches the checked button; the arrow keys move on from there.
inline QStringList unreachedByTab(QWidget& root) {
    QSet<QWidget*> shown;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && button->group() && button->group()->exclusive() && !button->isChecked())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy())
            shown.insert(w);
    }
    QSet<QWidget*> reached;
    for (qsizetype i = 0; i < 4 * shown.size() + 4 && reached.size() < shown.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &root, Qt::Key_Tab);
        if (QWidget* f = QApplication::focusWidget(); shown.contains(f))
            reached.insert(f);
    }
    QStringList found;
    for (QWidget* w : shown)
        if (!reached.contains(w))
            found << describeWidget(w);
    return found;
}

/// Activates `window` and expects Tab to reach every shown, enabled control of it (see unreachedByTab).
inline void expectTabReachesAll(QWidget& window) {
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QStringList missed = unreachedByTab(window);
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
}

/// Lays `window` out for its texts, shows it and expects every text of it translated, none cut and every control
/// named; then saves its picture as `shotName` (see Screenshot.h). Made while a PseudoTranslation lives.
inline void expectReadyForTranslation(QWidget& window, const QString& shotName, const QSet<const QWidget*>& skip = {}) {
    window.adjustSize();
    window.show();
    const auto lines = [](const QStringList& found) { return found.join(u'\n').toStdString(); };
    EXPECT_TRUE(untranslatedTexts(window, skip).isEmpty()) << lines(untranslatedTexts(window, skip));
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << lines(clippedTexts(window));
    EXPECT_TRUE(unnamedControls(window).isEmpty()) << lines(unnamedControls(window));
    saveShot(window, shotName);
}

} // namespace testing_support
