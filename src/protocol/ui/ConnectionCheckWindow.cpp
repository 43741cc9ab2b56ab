/*
 * Runs a TConnectionCheck over every route and port of one target and fills a table row as each
 * attempt reports. startCheck() builds one row per attempt in the check's order, so a row index is
 * also an attempt index. The check's attemptFinished signal redraws that row and advances the
 * progress bar. Its finished signal computes the advice, enables the buttons and emits
 * checkFinished. "Apply Recommended Settings" copies the advice's settings into m_applied and
 * accepts the dialog.
 */
#include "protocol/ui/ConnectionCheckWindow.h"

#include "ui/DrawnIcons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace protocol::ui {
namespace {

enum Column { RouteColumn, PortColumn, ResultColumn, TimeColumn, DetailColumn, ColumnCount };

// Pending is grey, Found and Reached are green, VersionMismatch is amber, and every other result
// is red.
QColor resultColour(CheckResult result) {
    switch (result) {
    case CheckResult::Pending:
        return ::ui::palette::kGrey;
    case CheckResult::Found:
    case CheckResult::Reached:
        return ::ui::palette::kGreen;
    case CheckResult::VersionMismatch:
        return ::ui::palette::kAmber;
    default:
        return ::ui::palette::kRed;
    }
}

// A round mark in the result's colour, so the table reads at a glance.
QIcon resultIcon(CheckResult result) {
    const QColor colour = resultColour(result);
    // A 12-pixel circle inset 1.5 pixels on each side, outlined in a darker shade of its fill.
    return ::ui::drawnIcon(12, [colour](QPainter& p, qreal size) {
        p.setPen(::ui::roundPen(colour.darker(130)));
        p.setBrush(colour);
        p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    });
}

// The host and the proxy address are HTML-escaped because the heading carries <b> and shows as
// rich text; the proxy clause is added only when the target has a proxy.
QString headingText(const CheckTarget& target) {
    QString text =
        TfrmConnectionCheck::tr("Checking which route reaches the room server <b>%1</b> on ports %2: directly")
            .arg(target.host.toHtmlEscaped(), portList(target));
    if (hasProxy(target))
        text +=
            TfrmConnectionCheck::tr(" and through the %1 proxy at %2")
                .arg(proxyKindName(proxyRouteKind(target.proxy.socksVersion)), proxyAddress(target).toHtmlEscaped());
    return text + TfrmConnectionCheck::tr(". The check stops before signing in: your sign-in password is never sent.");
}

} // namespace

TfrmConnectionCheck::TfrmConnectionCheck(CheckTarget target, QWidget* parent, CheckTimeouts timeouts)
    : QDialog(parent), m_target(std::move(target)), m_timeouts(timeouts) {
    setWindowTitle(tr("Aulora Live - Check Connection"));
    setModal(true);
    resize(820, 420);

    m_heading = new QLabel(headingText(m_target));
    m_heading->setWordWrap(true);

    m_table = new QTreeWidget;
    m_table->setObjectName(QStringLiteral("routes"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHeaderLabels({tr("Route"), tr("Port"), tr("Result"), tr("Time"), tr("Details")});
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->header()->setStretchLastSection(true);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its content except Details, which takes the remaining width.
    m_table->header()->setSectionResizeMode(DetailColumn, QHeaderView::Stretch);

    m_progress = new QProgressBar;

    m_recommendation = new QLabel;
    m_recommendation->setObjectName(QStringLiteral("recommendation"));
    m_recommendation->setWordWrap(true);
    m_recommendation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_recommendation->setFrameShape(QFrame::StyledPanel);
    m_recommendation->setMargin(8);
    m_recommendation->setMinimumHeight(52);

    auto* buttons = new QDialogButtonBox;
    m_again = buttons->addButton(tr("Check Again"), QDialogButtonBox::ResetRole);
    m_apply = buttons->addButton(tr("Apply Recommended Settings"), QDialogButtonBox::AcceptRole);
    auto* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_again->setObjectName(QStringLiteral("again"));
    close->setDefault(true);
    connect(m_again, &QPushButton::clicked, this, &TfrmConnectionCheck::startCheck);
    // m_applied is set only here, so applied() stays empty after Close or any other dismissal.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_applied = m_advice.settings;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_recommendation);
    layout->addWidget(buttons);
}

TfrmConnectionCheck::~TfrmConnectionCheck() = default;

void TfrmConnectionCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // startCheck() also sets m_started, so a check begun before the first show is not started a
    // second time.
    if (!m_started)
        startCheck();
}

void TfrmConnectionCheck::startCheck() {
    m_started = true;
    // The last check's workers are abandoned: their results no longer reach this window.
    delete m_check;
    // The new check is parented to this window and connected before start() at the end, so none of
    // its attemptFinished signals is missed.
    m_check = new TConnectionCheck(m_target, m_timeouts, this);
    connect(m_check, &TConnectionCheck::attemptFinished, this, &TfrmConnectionCheck::showRow);
    connect(m_check, &TConnectionCheck::finished, this, &TfrmConnectionCheck::showAdvice);

    m_advice = {};
    m_table->clear();
    const auto& rows = m_check->attempts();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        auto* item = new QTreeWidgetItem(m_table);
        item->setText(RouteColumn, routeText(rows[i].route, m_target));
        item->setText(PortColumn, rows[i].port > 0 ? QString::number(rows[i].port) : QStringLiteral("-"));
        item->setTextAlignment(PortColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(TimeColumn, Qt::AlignRight | Qt::AlignVCenter);
        showRow(i);
    }
    m_progress->setRange(0, static_cast<int>(rows.size()));
    m_progress->setValue(0);
    m_progress->setFormat(tr("%v of %m attempts done"));
    m_recommendation->setText(tr("The recommendation follows once every attempt has ended."));
    // Both buttons stay disabled until showAdvice(), so Check Again cannot replace a check that is
    // still running.
    m_apply->setEnabled(false);
    m_again->setEnabled(false);
    m_check->start();
}

void TfrmConnectionCheck::showRow(int index) {
    const CheckAttempt& a = m_check->attempts()[static_cast<std::size_t>(index)];
    QTreeWidgetItem* item = m_table->topLevelItem(index);
    item->setIcon(ResultColumn, resultIcon(a.result));
    item->setText(ResultColumn, resultText(a.result));
    // darker(100) leaves the pending grey unchanged; finished results use a shade of their colour
    // darkened to 120.
    item->setForeground(ResultColumn, resultColour(a.result).darker(a.result == CheckResult::Pending ? 100 : 120));
    item->setText(TimeColumn, a.result == CheckResult::Pending ? QString() : tr("%1 ms").arg(a.elapsedMs));
    item->setText(DetailColumn, a.detail);
    // The detail is repeated as a tooltip for text the column may cut off.
    item->setToolTip(DetailColumn, a.detail);
    // Each finished attempt advances the bar by one; the pending repaints from startCheck() do
    // not.
    if (a.result != CheckResult::Pending)
        m_progress->setValue(m_progress->value() + 1);
}

void TfrmConnectionCheck::showAdvice() {
    m_advice = adviseConnection(m_target, m_check->attempts());
    // The bar stays, so the window does not jump when the recommendation arrives.
    m_progress->setFormat(tr("All %m attempts done"));
    // The advice text is escaped because the label shows the bold prefix as rich text.
    m_recommendation->setText(tr("<b>Recommended:</b> ") + m_advice.text.toHtmlEscaped());
    m_apply->setEnabled(m_advice.settings.has_value());
    m_again->setEnabled(true);
    // With settings to apply, Apply becomes the default button in place of Close.
    if (m_advice.settings)
        m_apply->setDefault(true);
    emit checkFinished();
}

} // namespace protocol::ui
