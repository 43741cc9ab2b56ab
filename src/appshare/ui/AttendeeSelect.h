#pragma once
// TfrmAttendeeSelect, "Participants": where the sharer, whose main window is hidden, reaches the participant
// list to give control of the screen. A translucent stay-on-top tool window dragged by its own title strip; it
// borrows the main window's participant list while open and gives it back when closed. Main thread.

#include "ui/PanelLoan.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace appshare::ui {

class TfrmAttendeeSelect : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlpha = 230; ///< of 255

    explicit TfrmAttendeeSelect(QWidget* parent = nullptr);
    ~TfrmAttendeeSelect() override;

    /// Opening it while it is open closes it instead; otherwise the list moves in and the window takes the
    /// place and size given.
    void toggle(QWidget* participantList, const QRect& geometry);
    /// The "Give Control" / "Deprive" strip shows only while the own share runs.
    void setControlButtonsVisible(bool visible);
    bool controlButtonsVisible() const;
    /// They work only with another participant selected in the list.
    void setControlButtonsEnabled(bool enabled);

signals:
    void giveControlClicked();
    void depriveClicked();
    /// The list went back to the main window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_listHost;
    QWidget* m_buttons;
    QPushButton* m_give;
    QPushButton* m_deprive;
    std::unique_ptr<::ui::TPanelLoan> m_loan;
};

} // namespace appshare::ui
