/*
 * Builds the red banner and places it. showController sets the label text, resizes the widget to
 * fit, centres it horizontally at the top of the primary screen's available area and shows it; an
 * empty name hides it instead. text() reports the label only while the banner is visible, so a
 * hidden banner reads as empty.
 */
#include "appshare/ui/ControlBanner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace appshare::ui {

TControlBanner::TControlBanner(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    // With WindowDoesNotAcceptFocus, showing the banner leaves the activation and focus with the
    // window being shared.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without auto-fill, the Window colour set below would not be painted behind the label.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC6, 0x28, 0x28));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    m_text = new QLabel(this);
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    auto* takeBack = new QPushButton(tr("Take back control"), this);
    takeBack->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_text, 1);
    row->addWidget(takeBack);
    connect(takeBack, &QPushButton::clicked, this, &TControlBanner::takeBackClicked);
}

void TControlBanner::showController(const QString& name) {
    if (name.isEmpty()) {
        hide();
        return;
    }
    m_text->setText(tr("Your screen is controlled by %1").arg(name));
    // The widget is sized to the new text first, so the centring below uses the current width.
    // Example: an area 1920 wide and a banner 400 wide give x = (1920 - 400) / 2 = 760.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top());
    }
    show();
    raise();
}

QString TControlBanner::text() const {
    return isVisible() ? m_text->text() : QString();
}

} // namespace appshare::ui
