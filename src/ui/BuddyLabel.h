#pragma once
// A caption that names the control beside it: a screen reader reads it out as the control's name (when both
// share a parent), and its mnemonic ("&Name:") moves the focus there.

#include <QLabel>

namespace ui {

inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace ui
