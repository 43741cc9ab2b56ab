#pragma once
// TLevelSlider: a volume slider (0..65535, the mixer's scale) with a thin level bar under it that shows the live
// signal in percent. Main thread only.

#include <QWidget>

class QSlider;

namespace ui {

class TLevelBar;

class TLevelSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximum = 65535;

    explicit TLevelSlider(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    int value() const;
    void setValue(int value);

    /// The level bar, 0..100; values outside are clamped.
    void setLevel(int percent);
    int level() const;

signals:
    /// The slider moved, by the user or by setValue.
    void valueChanged(int value);

private:
    QSlider* m_slider;
    TLevelBar* m_bar;
};

} // namespace ui
