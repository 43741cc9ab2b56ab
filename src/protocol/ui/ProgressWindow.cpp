#include "protocol/ui/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace protocol::ui {

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TfrmProgress"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Aulora Live</b>")); // the product's name, in every language
    m_step = new QLabel;
    m_step->setMinimumWidth(340);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    auto* version = new QLabel(tr("Version %1").arg(QStringLiteral("7.3")));
    version->setAlignment(Qt::AlignRight);
    layout->addWidget(title);
    layout->addWidget(m_step);
    layout->addWidget(bar);
    layout->addWidget(version);
    setStyleSheet(QStringLiteral("TfrmProgress { border: 1px solid palette(mid); }"));
}

void TfrmProgress::showStep(const QString& text) {
    m_step->setText(text);
    if (!isVisible()) {
        adjustSize();
        if (const QScreen* s = QApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
        show();
    }
    // The steps run on the main thread; let the window paint between them.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmProgress::stepText() const {
    return m_step->text();
}

} // namespace protocol::ui
