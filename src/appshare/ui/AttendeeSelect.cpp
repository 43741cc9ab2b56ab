/*
 * Builds a small frameless, translucent, always-on-top panel that shows a participant list lent
 * from elsewhere, under a dark title row with a close button. toggle lends the list into the panel
 * and shows it, or closes the panel when it is visible. Closing ends the loan and emits closed.
 * The Give Control and Deprive buttons only re-emit their clicks, and their visibility and enabled
 * state are set from outside.
 */
#include "appshare/ui/AttendeeSelect.h"

#include "ui/DragHandle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace appshare::ui {

TfrmAttendeeSelect::TfrmAttendeeSelect(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(tr("Participants"));
    // kAlpha out of 255 sets the opacity of the whole panel.
    setWindowOpacity(kAlpha / 255.0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* title = new QWidget(this);
    title->setAutoFillBackground(true);
    QPalette dark = title->palette();
    dark.setColor(QPalette::Window, QColor(0x3C, 0x3C, 0x50));
    dark.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(dark);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(6, 2, 2, 2);
    titleRow->addWidget(new QLabel(tr("Participants"), title), 1);
    auto* close = new QToolButton(title);
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setToolTip(tr("Hide"));
    titleRow->addWidget(close);
    new ::ui::TDragHandle(title);
    layout->addWidget(title);

    m_listHost = new QWidget(this);
    (new QVBoxLayout(m_listHost))->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listHost, 1);

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(4, 4, 4, 4);
    m_give = new QPushButton(tr("Give Control"), m_buttons);
    m_give->setToolTip(tr("Give application sharing remote control"));
    m_deprive = new QPushButton(tr("Deprive"), m_buttons);
    m_deprive->setToolTip(tr("Deprive application sharing remote control"));
    auto* hide = new QPushButton(tr("Hide"), m_buttons);
    row->addWidget(m_give);
    row->addWidget(m_deprive);
    row->addStretch(1);
    row->addWidget(hide);
    layout->addWidget(m_buttons);
    // The control buttons stay hidden until setControlButtonsVisible shows them.
    m_buttons->hide();

    connect(m_give, &QPushButton::clicked, this, &TfrmAttendeeSelect::giveControlClicked);
    connect(m_deprive, &QPushButton::clicked, this, &TfrmAttendeeSelect::depriveClicked);
    // Both Hide and the title's cross go through close, so closeEvent ends the loan either way.
    connect(hide, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
}

TfrmAttendeeSelect::~TfrmAttendeeSelect() = default;

void TfrmAttendeeSelect::toggle(QWidget* participantList, const QRect& geometry) {
    // A visible panel is closed rather than refilled, so the second of two calls hides it.
    if (isVisible()) {
        close();
        return;
    }
    // Each opening makes a new loan of the given list into the host's layout, replacing any loan
    // still held.
    m_loan = std::make_unique<::ui::TPanelLoan>(participantList);
    m_loan->lendTo(m_listHost->layout());
    setGeometry(geometry);
    show();
    raise();
}

void TfrmAttendeeSelect::setControlButtonsVisible(bool visible) {
    m_buttons->setVisible(visible);
}

void TfrmAttendeeSelect::setControlButtonsEnabled(bool enabled) {
    m_give->setEnabled(enabled);
    m_deprive->setEnabled(enabled);
}

bool TfrmAttendeeSelect::controlButtonsVisible() const {
    // isHidden rather than isVisible, so the answer holds even while the panel itself is hidden.
    return !m_buttons->isHidden();
}

void TfrmAttendeeSelect::closeEvent(QCloseEvent* event) {
    if (m_loan) {
        // closed is emitted only when a loan was held, so closing an already emptied panel emits
        // nothing; the close itself is always accepted.
        m_loan.reset();
        emit closed();
    }
    event->accept();
}

} // namespace appshare::ui
