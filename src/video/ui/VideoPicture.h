#pragma once
// TVideoPicture: the picture of a video window, stretched to the widget on a dark grey ground, with a small
// white text label in its top-left corner. Main thread only.

#include <QImage>
#include <QWidget>

namespace video::ui {

class TVideoPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBackground = 0x3E3E3E;

    explicit TVideoPicture(QWidget* parent = nullptr);

    /// The picture drawn; the widget keeps a shallow copy, so call it again after the picture changed.
    void setPicture(const QImage& picture);
    void setLabel(const QString& text);
    void setLabelVisible(bool visible);
    QString label() const { return m_label; }
    bool labelVisible() const { return m_labelVisible; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QString m_label;
    bool m_labelVisible = false;
};

} // namespace video::ui
