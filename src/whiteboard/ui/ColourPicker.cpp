/*
 * Implements a colour button whose instant-popup menu lists the named colours, with system colours
 * in a submenu; a pick updates the button and emits colourPicked, while setColour from code only
 * updates it.
 */
#include "whiteboard/ui/ColourPicker.h"

#include "ui/MessageBox.h"
#include "whiteboard/BoardWindowSettings.h"

#include <QMenu>
#include <QPainter>

namespace whiteboard::ui {

QIcon colourSwatch(TColor colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(toQColor(colour));
    // The temporary painter is destroyed at the end of this statement, which finishes the frame
    // before the pixmap is wrapped. Drawing to size - 1 keeps the right and bottom edges inside
    // the square.
    QPainter(&pixmap).drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

TColourPicker::TColourPicker(const QString& hint, QWidget* parent) : QToolButton(parent) {
    setToolTip(hint);
    setAccessibleName(hint);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    QMenu* system = nullptr;
    for (const TNamedColour& c : namedColours()) {
        // Colours with the top bit set go into a submenu, made when the first such colour appears,
        // so the menu has no empty submenu.
        const bool isSystem = c.colour & 0x80000000u;
        if (isSystem && !system)
            system = menu->addMenu(tr("System colours"));
        QMenu* into = isSystem ? system : menu;
        into->addAction(colourSwatch(c.colour), ::ui::translatedMessage(QLatin1String(c.caption)), this,
                        [this, colour = c.colour] {
                            setColour(colour);
                            emit colourPicked(colour);
                        });
    }
    setMenu(menu);
    // Gives the button its initial black swatch.
    setColour(kColorBlack);
}

void TColourPicker::setColour(TColor colour) {
    m_colour = colour;
    setIcon(colourSwatch(colour, 16));
}

} // namespace whiteboard::ui
