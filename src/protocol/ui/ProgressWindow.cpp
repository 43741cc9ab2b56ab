/*
 * Shows the progress dialog: a frameless box with a bold title, the current step's text, a busy
 * bar and a Cancel button that starts hidden. showStep changes the text and places the window only
 * on the first show, centred on the parent's screen. setCancel stores the cancel callback, shows
 * or hides Cancel, and makes the window application-modal only while a callback is set. Cancel,
 * Escape and closing the window all go through reject, which runs the stored callback at most once
 * and then clears it.
 */
#include "protocol/ui/ProgressWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace protocol::ui {

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TfrmProgress"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Aulora Live</b>")); // the product's name, in every language
    m_step = new QLabel;
    m_step->setMinimumWidth(340);
    auto* bar = new QProgressBar;
    // A range of 0 to 0 makes the bar a busy indicator with no percentage, since no step reports
    // how far it has got.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    auto* version = new QLabel(tr("Version %1").arg(QStringLiteral("7.3")));
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("progressCancel"));
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &TfrmProgress::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(version, 1);
    bottom->addWidget(m_cancelButton);
    layout->addWidget(title);
    layout->addWidget(m_step);
    layout->addWidget(bar);
    layout->addLayout(bottom);
    setStyleSheet(QStringLiteral("TfrmProgress { border: 1px solid palette(mid); }"));
}

void TfrmProgress::showStep(const QString& text) {
    m_step->setText(text);
    // Only the first call sizes and places the window; later calls change just the text, so a
    // window the user has moved stays where it is.
    if (isVisible())
        return;
    adjustSize();
    const QScreen* s = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen();
    if (s)
        move(s->availableGeometry().center() - rect().center());
    show();
    raise();
}

QString TfrmProgress::stepText() const {
    return m_step->text();
}

void TfrmProgress::setCancel(std::function<void()> cancel) {
    m_cancel = std::move(cancel);
    // An empty std::function converts to false, so passing {} hides and disables Cancel and makes
    // the window non-modal.
    const bool offered = static_cast<bool>(m_cancel);
    m_cancelButton->setVisible(offered);
    m_cancelButton->setEnabled(offered);
    // Modality changes only take effect on a hidden window.
    const bool shown = isVisible();
    // The window is hidden only when the modality really changes, so repeated calls with the same
    // kind of callback cause no flicker.
    if (shown && windowModality() != (offered ? Qt::ApplicationModal : Qt::NonModal))
        hide();
    setWindowModality(offered ? Qt::ApplicationModal : Qt::NonModal);
    if (shown && !isVisible()) {
        show();
        raise();
    }
    adjustSize();
}

void TfrmProgress::reject() {
    // With no callback set, Escape and the close button are ignored, and the window stays up until
    // hideProgress hides it.
    if (!m_cancel)
        return;
    m_cancelButton->setEnabled(false);
    // Taken out first: the call may end the wait that offered it.
    auto cancel = std::exchange(m_cancel, {});
    cancel();
}

} // namespace protocol::ui
