/*
 * Keeps one action per distinct trimmed question, with the question stored in the action's data.
 * questions() reads that data back, and addFavourite uses it to skip duplicates. The menu stays
 * disabled until its first item is added.
 */
#include "polls/ui/FavouritePollsMenu.h"

namespace polls::ui {

TFavouritePollsMenu::TFavouritePollsMenu(const QStringList& questions, QWidget* parent)
    : QMenu(tr("Favorite Polls"), parent) {
    setEnabled(false);
    for (const QString& q : questions)
        addFavourite(q);
}

void TFavouritePollsMenu::addFavourite(const QString& question) {
    const QString caption = question.trimmed();
    // Blank questions are not added.
    if (caption.isEmpty() || questions().contains(caption))
        return;
    // The caption is the question; an '&' in it is text, not a mnemonic marker.
    QAction* item = addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
    item->setData(caption);
    connect(item, &QAction::triggered, this, [this, caption] { emit favouriteChosen(caption); });
    setEnabled(true);
}

QStringList TFavouritePollsMenu::questions() const {
    QStringList out;
    for (const QAction* a : actions())
        out << a->data().toString();
    return out;
}

} // namespace polls::ui
