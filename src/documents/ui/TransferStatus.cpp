/*
 * Tracks the transfers that a TTransfers object reports, keyed by id, and turns them into one
 * status-bar line with a progress bar. The started, progress and finished signals update m_running
 * and then call refresh(), which adds up the byte counts of all running transfers and hides the
 * widget when none is left. A failure that ends the last running transfer replaces the line for
 * kLingerMs. The single-shot timer then calls refresh() again, and because the timer has run out
 * by then, the widget hides.
 */
#include "documents/ui/TransferStatus.h"

#include "protocol/StatusTexts.h"
#include "ui/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace documents::ui {

TTransferStatus::TTransferStatus(TTransfers& transfers, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("transferStatus"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_label);
    m_bar->setFixedWidth(140);
    m_bar->setMaximumHeight(14);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(tr("Transfer progress"));
    layout->addWidget(m_bar);
    m_linger.setSingleShot(true);
    m_linger.setInterval(kLingerMs);
    connect(&m_linger, &QTimer::timeout, this, &TTransferStatus::refresh);
    // A new transfer enters the map with done and total at zero, so the bar shows its busy state
    // until the first progress arrives.
    connect(&transfers, &TTransfers::started, this, [this](int id, const QString& title, bool upload) {
        m_running[id] = {title, upload};
        refresh();
    });
    connect(&transfers, &TTransfers::progress, this, [this](int id, qint64 done, qint64 total) {
        const auto it = m_running.find(id);
        // Progress for an id that never started, or has already finished, is dropped.
        if (it == m_running.end())
            return;
        it->second.done = done;
        it->second.total = total;
        refresh();
    });
    connect(&transfers, &TTransfers::finished, this,
            [this](int id, const QString& title, bool upload, const TTransferResult& result) {
                m_running.erase(id);
                refresh();
                const QString failure = failureText(title, upload, result);
                // A failure is shown only when no other transfer is still running. Otherwise
                // refresh() has already shown the remaining transfers, and the failure is not
                // displayed.
                if (!failure.isEmpty() && m_running.empty()) {
                    m_label->setText(failure);
                    m_bar->hide();
                    setVisible(true);
                    m_linger.start();
                }
            });
    setVisible(false);
}

QString TTransferStatus::text() const {
    return m_label->text();
}

QString TTransferStatus::failureText(const QString& title, bool upload, const TTransferResult& result) {
    QString reason;
    switch (result.end) {
    case TTransferEnd::Done:
        return {};
    case TTransferEnd::NothingSent:
        reason = tr("the file is not there.");
        break;
    case TTransferEnd::TooLarge:
        reason = tr("the file is too large.");
        break;
    case TTransferEnd::Refused:
        reason = ::ui::translatedMessage(QString::fromStdString(protocol::statusText(result.status)));
        break;
    case TTransferEnd::Failed:
        reason = tr("the connection to the server broke.");
        break;
    }
    return (upload ? tr("Upload of %1 failed: %2") : tr("Download of %1 failed: %2")).arg(title, reason);
}

void TTransferStatus::refresh() {
    if (m_running.empty()) {
        if (!m_linger.isActive())
            setVisible(false);
        return;
    }
    // A new transfer cuts a lingering failure line short.
    m_linger.stop();
    qint64 done = 0, total = 0;
    // Example: one transfer at 300 of 1200 bytes and another still at 0 of 0 give 300/1200, so the
    // bar stands at 250 of 1000.
    for (const auto& [id, t] : m_running) {
        done += t.done;
        total += t.total;
    }
    // The map is ordered by id, so with a single transfer this is the only one; with several, only
    // their count is shown.
    const TRunning& first = m_running.begin()->second;
    m_label->setText(m_running.size() > 1
                         ? tr("%n transfers", nullptr, int(m_running.size()))
                         : (first.upload ? tr("Uploading %1") : tr("Downloading %1")).arg(first.title));
    // Until the first piece moves the size is unknown: the bar then shows that something is going on.
    if (total > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(done * 1000 / total));
    } else {
        m_bar->setRange(0, 0);
    }
    m_bar->show();
    setVisible(true);
}

} // namespace documents::ui
