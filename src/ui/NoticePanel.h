#pragma once
// TNoticePanel: a transient notice that floats above everything for a few seconds: a borderless, stay-on-top,
// semi-transparent dark panel with a bold white title, a white word-wrapped text and a picture at its left. It
// closes itself after its time or when clicked, and frees itself. Any subsystem may show one. Main thread only.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace ui {

class TNoticePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 60;
    static constexpr int kLifetimeMs = 7000;
    static constexpr int kAlpha = 200; ///< of 255

    /// Shows a notice with its top-left corner at `topLeft` (global coordinates); the panel frees itself.
    static TNoticePanel* showNotice(const QString& title, const QString& text, const QPixmap& picture,
                                    const QPoint& topLeft);
    /// Where notices go by default: 290 pixels left of the right edge of the screen under `anchor`, and 50
    /// pixels below the anchor's top.
    static QPoint defaultPosition(const QWidget& anchor);

    QString title() const;
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TNoticePanel(const QString& title, const QString& text, const QPixmap& picture);

    QLabel* m_title;
    QLabel* m_text;
    QTimer m_lifetime;
};

} // namespace ui
