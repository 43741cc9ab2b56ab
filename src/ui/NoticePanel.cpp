/*
 * Shows a short-lived notice window. It is a tool window without a frame that stays on top, never
 * takes focus and has a fixed 250×60 size. Its opacity is kAlpha/255, about 0.78. The constructor
 * is private, so showNotice() is the only way to make one: it positions the panel, shows it and
 * starts a single-shot timer. The timer or a click closes the panel, and WA_DeleteOnClose then
 * deletes it. Nothing else needs to keep or free the returned pointer.
 */
#include "ui/NoticePanel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr QRgb kBackground = 0x5C5C5C;
constexpr int kRightOffset = 290;
constexpr int kTopOffset = 50;

} // namespace

TNoticePanel::TNoticePanel(const QString& title, const QString& text, const QPixmap& picture)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(new QLabel(title)), m_text(new QLabel(text)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Together with WindowDoesNotAcceptFocus, this keeps the notice from taking focus away from
    // the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(kAlpha / 255.0);
    setCursor(Qt::PointingHandCursor);

    // Small type, as the panel is: a long name and the text still fit its four lines.
    QFont small = m_text->font();
    small.setPointSizeF(8);
    m_text->setFont(small);
    // The font is copied once and then bolded, so the title keeps the same 8-point size as the
    // text.
    small.setBold(true);
    m_title->setFont(small);
    for (QLabel* l : {m_title, m_text}) {
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setWordWrap(true);
        // Plain text makes a name that holds markup characters show literally.
        l->setTextFormat(Qt::PlainText);
    }
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* icon = new QLabel;
    icon->setPixmap(picture);
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_title);
    texts->addWidget(m_text, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 5, 6, 4);
    row->setSpacing(6);
    row->addWidget(icon);
    row->addLayout(texts, 1);

    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(kLifetimeMs);
    // The timer is a member, so it is destroyed along with the panel it closed.
    connect(&m_lifetime, &QTimer::timeout, this, &QWidget::close);
}

TNoticePanel* TNoticePanel::showNotice(const QString& title, const QString& text, const QPixmap& picture,
                                       const QPoint& topLeft) {
    auto* panel = new TNoticePanel(title, text, picture);
    panel->move(topLeft);
    panel->show();
    // The timer starts after show(), so the seven seconds count from when the notice appears.
    panel->m_lifetime.start();
    return panel;
}

QPoint TNoticePanel::defaultPosition(const QWidget& anchor) {
    const QPoint top = anchor.mapToGlobal(QPoint(0, 0));
    const QScreen* screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
    // QRect::right() is left + width − 1, so +1 gives the first x past the screen. On a 1920-wide
    // screen at x 0, the panel goes to x 1630, which leaves 40 pixels clear of the edge. Without a
    // screen, the result is the anchor's own left x.
    const int right = screen ? screen->geometry().right() + 1 : top.x() + kRightOffset;
    return {right - kRightOffset, top.y() + kTopOffset};
}

QString TNoticePanel::title() const {
    return m_title->text();
}

QString TNoticePanel::text() const {
    return m_text->text();
}

void TNoticePanel::mousePressEvent(QMouseEvent*) {
    close();
}

void TNoticePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A solid fill; the translucency comes from the window opacity, not from this colour.
    p.fillRect(rect(), QColor::fromRgb(kBackground));
}

} // namespace ui
