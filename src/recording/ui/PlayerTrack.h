#pragma once
// The player window's play progress bar with its slider. The bar fills up to the record being played; the slider
// sits there too unless the user holds it: then it follows the mouse, centred on it, its hint showing where it is,
// and releasing it asks for a seek to the record at that point. From the keyboard the arrows move it by a hundredth
// of the recording, Page Up and Page Down by a tenth, Home and End to either end. Main thread only.

#include <QWidget>

namespace recording::ui {

class TPlayerTrack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSliderWidth = 9;
    static constexpr const char* kSliderHint =
        QT_TRANSLATE_NOOP("recording::ui::TPlayerTrack", "Move the slider to a new position.");

    explicit TPlayerTrack(QWidget* parent = nullptr);

    void setRecordCount(std::uint32_t count);
    /// The record being played; the slider goes to `sliderIndex` (the seek's target while a seek plays).
    void setPosition(std::uint32_t index, std::uint32_t sliderIndex);
    /// The whole bar filled (the end of playback).
    void setFull();
    std::uint32_t position() const { return m_index; }
    int sliderLeft() const { return m_sliderLeft; }
    bool dragging() const { return m_dragging; }
    QString sliderHint() const { return m_hint; }

    QSize sizeHint() const override { return {360, 14}; }

signals:
    /// The slider was released at a record.
    void seekRequested(std::uint32_t target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragTo(int x, const QPoint& globalPos);

    std::uint32_t m_count = 0;
    std::uint32_t m_index = 0;
    std::uint32_t m_sliderIndex = 0;
    int m_sliderLeft = 2;
    bool m_dragging = false;
    bool m_full = false;
    QString m_hint;
};

/// The thin download bar above the track: a green-to-yellow gradient up to the downloaded part.
class TDownloadBar : public QWidget {
    Q_OBJECT
public:
    explicit TDownloadBar(QWidget* parent = nullptr);
    void setPercent(int percent);
    int percent() const { return m_percent; }
    QSize sizeHint() const override { return {360, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
};

} // namespace recording::ui
