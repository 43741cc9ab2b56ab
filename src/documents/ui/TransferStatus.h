#pragma once
// TTransferStatus: the status-bar part that shows the transfers of the session: the file going up or down with
// a progress bar (or how many run at once), and for a while afterwards whether it failed and why. Hidden while
// there is nothing to show. Main thread only.

#include "documents/Transfers.h"

#include <QTimer>
#include <QWidget>

#include <map>

class QLabel;
class QProgressBar;

namespace documents::ui {

class TTransferStatus : public QWidget {
    Q_OBJECT
public:
    /// How long the end of a transfer stays readable.
    static constexpr int kLingerMs = 6000;

    explicit TTransferStatus(TTransfers& transfers, QWidget* parent = nullptr);

    QString text() const;
    QProgressBar* progressBar() const { return m_bar; }

    /// What a finished transfer's line says; empty for one that went well.
    static QString failureText(const QString& title, bool upload, const TTransferResult& result);

private:
    struct TRunning {
        QString title;
        bool upload = false;
        qint64 done = 0;
        qint64 total = 0;
    };

    void refresh();

    std::map<int, TRunning> m_running;
    QLabel* m_label;
    QProgressBar* m_bar;
    QTimer m_linger;
};

} // namespace documents::ui
