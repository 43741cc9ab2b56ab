#pragma once
// TColourPicker: a button showing a colour, whose drop-down offers the standard and the system colours. Main
// thread only.

#include "whiteboard/PaintTypes.h"

#include <QToolButton>

namespace whiteboard::ui {

class TColourPicker : public QToolButton {
    Q_OBJECT
public:
    TColourPicker(const QString& hint, QWidget* parent = nullptr);

    TColor colour() const { return m_colour; }
    /// Shows a colour without reporting it.
    void setColour(TColor colour);

signals:
    void colourPicked(whiteboard::TColor colour);

private:
    TColor m_colour = kColorBlack;
};

/// A small square of a colour with a frame, for buttons and menus.
QIcon colourSwatch(TColor colour, int size = 14);

} // namespace whiteboard::ui
