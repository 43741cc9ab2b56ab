#pragma once
// TfrmProgress: the small window that shows each step of signing in and entering a room.

#include <QDialog>

class QLabel;

namespace protocol::ui {

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);
    /// Shows the window centred on the desktop with the step text; keeps the window responsive.
    void showStep(const QString& text);
    QString stepText() const;

private:
    QLabel* m_step;
};

} // namespace protocol::ui
