#pragma once
// TfrmProgress: the small window that shows each step of signing in and entering a room. It stays above the main
// window (its parent) and, while a step can be cancelled, offers Cancel and keeps the other windows from input.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace protocol::ui {

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);
    /// Shows the window centred on its screen with the step text.
    void showStep(const QString& text);
    QString stepText() const;
    /// While set, Cancel is shown and calls it (once); an empty function hides it.
    void setCancel(std::function<void()> cancel);
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    /// Escape and the window's close button cancel when Cancel is offered, and do nothing otherwise.
    void reject() override;

private:
    QLabel* m_step;
    QPushButton* m_cancelButton;
    std::function<void()> m_cancel;
};

} // namespace protocol::ui
