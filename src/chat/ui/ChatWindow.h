#pragma once
// TfrmChatWindow: the separate chat window. It borrows the chat panel while open and puts it back where it
// was when closed.

#include "ui/PanelLoan.h"

#include <QWidget>

namespace chat::ui {

class TfrmChatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 350;
    static constexpr int kAlpha = 230; ///< of 255

    /// Deletes itself when closed.
    explicit TfrmChatWindow(QWidget* panel);

    /// Moves the panel in and shows the window, stay-on-top, centred on the screen.
    void open();

signals:
    /// The panel is back in its place.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ::ui::TPanelLoan m_panel;
};

} // namespace chat::ui
