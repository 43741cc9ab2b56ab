/*
 * Draws the player's progress track and the download bar, and turns mouse and keys on the track
 * into seek requests. The playback side calls setRecordCount and setPosition, and these place the
 * slider through recording::sliderLeft unless a drag is in progress. During a drag, m_sliderLeft
 * follows the pointer, and on release the pointer's x is converted to a record with seekTarget.
 * Keys compute a target from the slider's record index, not from the played index. TDownloadBar
 * only paints a clamped percentage.
 */
#include "recording/ui/PlayerTrack.h"

#include "recording/PlayerDisplay.h"
#include "ui/DrawnIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace recording::ui {

TPlayerTrack::TPlayerTrack(QWidget* parent) : QWidget(parent), m_hint(tr(kSliderHint)) {
    setObjectName(QStringLiteral("playTrack"));
    setAccessibleName(tr("Playback position"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(12);
    setToolTip(m_hint);
    setCursor(Qt::PointingHandCursor);
}

void TPlayerTrack::setRecordCount(std::uint32_t count) {
    m_count = count;
    // A new count clears the full bar and puts both the played position and the slider back at
    // record 0.
    m_full = false;
    setPosition(0, 0);
}

void TPlayerTrack::setPosition(std::uint32_t index, std::uint32_t sliderIndex) {
    m_index = index;
    m_sliderIndex = sliderIndex;
    m_full = false;
    // While the user holds the slider, playback updates change the fill but leave the slider under
    // the pointer.
    if (!m_dragging)
        m_sliderLeft = recording::sliderLeft(sliderIndex, m_count, width(), kSliderWidth);
    update();
}

void TPlayerTrack::setFull() {
    m_full = true;
    update();
}

void TPlayerTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The groove is the middle half of the widget's height, with half-pixel insets for sharp
    // antialiased edges.
    const QRectF groove = QRectF(rect()).adjusted(0.5, height() * 0.25, -0.5, -height() * 0.25);
    p.setPen(QColor(0xb8, 0xc2, 0xcc));
    p.setBrush(QColor(0xee, 0xf1, 0xf4));
    p.drawRoundedRect(groove, 3, 3);
    // A full bar shows 1. Otherwise the share is index over count, capped at 1, and no records
    // gives 0. For example, 250 of 1000 gives a quarter filled.
    const double share = m_full ? 1.0 : m_count ? std::min(1.0, double(m_index) / m_count) : 0.0;
    if (share > 0) {
        QLinearGradient fill(groove.topLeft(), groove.bottomLeft());
        fill.setColorAt(0, ::ui::palette::kSteel.lighter(130));
        fill.setColorAt(1, ::ui::palette::kSteel);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(groove.left(), groove.top(), groove.width() * share, groove.height()), 3, 3);
    }
    const QRectF slider(m_sliderLeft, 0.5, kSliderWidth, height() - 1.0);
    p.setPen(::ui::palette::kSlate);
    p.setBrush(m_dragging ? ::ui::palette::kAmber : QColor(Qt::white));
    p.drawRoundedRect(slider, 2, 2);
    if (hasFocus()) {
        p.setPen(QPen(::ui::palette::kBlue, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(slider.adjusted(-1.5, 0, 1.5, 0), 2, 2);
    }
}

void TPlayerTrack::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // A press starts the drag at once, so a plain click moves the slider to the pointer and seeks
    // there on release.
    dragTo(qRound(event->position().x()), event->globalPosition().toPoint());
}

void TPlayerTrack::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        dragTo(qRound(event->position().x()), event->globalPosition().toPoint());
}

void TPlayerTrack::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_hint = tr(kSliderHint);
    setToolTip(m_hint);
    QToolTip::hideText();
    update();
    // The target comes from the release x over the whole width, not from m_sliderLeft.
    emit seekRequested(recording::seekTarget(qRound(event->position().x()), m_count, width()));
}

void TPlayerTrack::keyPressEvent(QKeyEvent* event) {
    // One step is a hundredth of the records but at least 1. For example, 250 records step by 2
    // and 50 records by 1. Values are 64-bit so that from minus 10 steps can go below zero before
    // the clamp.
    const std::int64_t step = std::max<std::int64_t>(1, m_count / 100);
    const std::int64_t from = m_sliderIndex;
    std::int64_t to = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        to = from - step;
        break;
    case Qt::Key_Right:
        to = from + step;
        break;
    case Qt::Key_PageDown:
        to = from - 10 * step;
        break;
    case Qt::Key_PageUp:
        to = from + 10 * step;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = m_count;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // With no records or during a drag, the handled keys are swallowed without a seek; other keys
    // went to the base class above.
    if (m_count == 0 || m_dragging)
        return;
    emit seekRequested(std::uint32_t(std::clamp<std::int64_t>(to, 0, m_count)));
}

// The slider follows the pointer, centred on it; its hint says where it would go.
void TPlayerTrack::dragTo(int x, const QPoint& globalPos) {
    // The slider's left edge is half its width (4 px) left of the pointer, kept inside the widget
    // by clampSlider.
    m_sliderLeft = clampSlider(x - kSliderWidth / 2, width(), kSliderWidth);
    m_hint = dragHint(m_sliderLeft, width());
    setToolTip(m_hint);
    QToolTip::showText(globalPos, m_hint, this);
    update();
}

TDownloadBar::TDownloadBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("downloadBar"));
    setFixedHeight(4);
}

void TDownloadBar::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
    update();
}

void TDownloadBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe6, 0xe9, 0xec));
    if (m_percent <= 0)
        return;
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, ::ui::palette::kGreen);
    g.setColorAt(1, QColor(0xf2, 0xd6, 0x3a));
    // The filled width is rounded down. For example, 37% of 360 px gives 133 px.
    p.fillRect(QRect(0, 0, width() * m_percent / 100, height()), g);
}

} // namespace recording::ui
