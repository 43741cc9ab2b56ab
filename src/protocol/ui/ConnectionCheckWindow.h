#pragma once
// The connection check window: the table of routes fills in as each attempt ends, then the recommendation and
// the button that applies it. Main thread only.

#include "protocol/ConnectionAdvice.h"

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace protocol::ui {

class TfrmConnectionCheck : public QDialog {
    Q_OBJECT
public:
    /// Starts checking when first shown.
    explicit TfrmConnectionCheck(CheckTarget target, QWidget* parent = nullptr, CheckTimeouts timeouts = {});
    ~TfrmConnectionCheck() override;

    /// The settings the user applied; nullopt until then.
    const std::optional<RecommendedSettings>& applied() const { return m_applied; }
    /// The advice shown; empty until the check has ended.
    const ConnectionAdvice& advice() const { return m_advice; }
    TConnectionCheck* check() const { return m_check; }

    /// Starts a new check (also "Check Again"); the rows of the last one are replaced.
    void startCheck();

signals:
    /// Every attempt has its result and the recommendation is shown.
    void checkFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRow(int index);
    void showAdvice();

    CheckTarget m_target;
    CheckTimeouts m_timeouts;
    TConnectionCheck* m_check = nullptr;
    ConnectionAdvice m_advice;
    std::optional<RecommendedSettings> m_applied;
    bool m_started = false;

    QLabel* m_heading;
    QTreeWidget* m_table;
    QProgressBar* m_progress;
    QLabel* m_recommendation;
    QPushButton* m_again;
    QPushButton* m_apply;
};

} // namespace protocol::ui
