#pragma once
// TControlBanner: while another participant controls the shared screen, the sharer sees who, at the top of the
// screen above everything, with one click to take control back. Main thread.

#include <QWidget>

class QLabel;

namespace appshare::ui {

class TControlBanner : public QWidget {
    Q_OBJECT
public:
    explicit TControlBanner(QWidget* parent = nullptr);

    /// Shows the banner naming the participant in control; an empty name hides it.
    void showController(const QString& name);
    QString text() const;

signals:
    /// "Take back control".
    void takeBackClicked();

private:
    QLabel* m_text;
};

} // namespace appshare::ui
