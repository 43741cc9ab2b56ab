#pragma once
// The favourite-polls menu of the main window: one item per stored favourite, captioned with its question.
// Choosing one asks before sending it again. Disabled while there is none.

#include <QMenu>

namespace polls::ui {

class TFavouritePollsMenu : public QMenu {
    Q_OBJECT
public:
    explicit TFavouritePollsMenu(const QStringList& questions, QWidget* parent = nullptr);

    /// A new favourite; a question already in the menu is not added twice.
    void addFavourite(const QString& question);
    QStringList questions() const;

signals:
    void favouriteChosen(const QString& question);
};

} // namespace polls::ui
