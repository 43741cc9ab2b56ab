/*
 * Stacks a QSlider over a painted level bar, with no margins between them. The volume value lives
 * in the slider and the live level lives in the bar. The slider's valueChanged is passed on as
 * this widget's own signal.
 */
#include "ui/LevelSlider.h"

#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

// Painted rather than a progress bar: a meter updated for every voice buffer must not animate or restyle.
class TLevelBar : public QWidget {
public:
    explicit TLevelBar(QWidget* parent) : QWidget(parent) {
        setFixedHeight(4);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    void setLevel(int percent) {
        // Clamping first means an out-of-range level equal to the current one also skips the
        // repaint. A meter fed on every buffer therefore repaints only when the shown value
        // changes.
        percent = std::clamp(percent, 0, 100);
        if (percent == m_level)
            return;
        m_level = percent;
        update();
    }
    int level() const { return m_level; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The half-pixel inset keeps the antialiased edge inside the widget. The radius of half
        // the height gives round ends.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = track.height() / 2;
        p.setBrush(palette().color(QPalette::Mid).lighter(130));
        p.drawRoundedRect(track, radius, radius);
        if (m_level == 0)
            return;
        // The gradient spans the whole track, not only the filled part. Each position keeps its
        // colour: green at the left, amber at 70 %, red at the end.
        QLinearGradient fill(track.topLeft(), track.topRight());
        fill.setColorAt(0.0, QColor(0x2e, 0xa0, 0x4c));
        fill.setColorAt(0.7, QColor(0xf0, 0xa3, 0x0a));
        fill.setColorAt(1.0, QColor(0xd0, 0x31, 0x2d));
        p.setBrush(fill);
        QRectF filled = track;
        filled.setWidth(track.width() * m_level / 100.0);
        // Clipping the full rounded track to the filled width keeps the left end round and cuts
        // the right edge straight. At level 50 on a 200-wide track, 100 pixels show.
        p.setClipRect(filled);
        p.drawRoundedRect(track, radius, radius);
    }

private:
    int m_level = 0;
};

TLevelSlider::TLevelSlider(QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_bar(new TLevelBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_slider);
    layout->addWidget(m_bar);
    m_slider->setRange(0, kMaximum);
    // With kMaximum at 65535, the single step is 1310 (integer division) and the page step is
    // 6553.
    m_slider->setSingleStep(kMaximum / 50);
    m_slider->setPageStep(kMaximum / 10);
    connect(m_slider, &QSlider::valueChanged, this, &TLevelSlider::valueChanged);
}

int TLevelSlider::value() const {
    return m_slider->value();
}

void TLevelSlider::setValue(int value) {
    m_slider->setValue(value);
}

void TLevelSlider::setLevel(int percent) {
    m_bar->setLevel(percent);
}

int TLevelSlider::level() const {
    return m_bar->level();
}

} // namespace ui
