/*
 * Builds the sharer's frameless, always-on-top bar of flat text buttons and positions it at the
 * top right of the primary screen's work area. The command buttons only re-emit their clicks as
 * signals. The grip flips m_slidOut, and every showing goes through place, so the position always
 * matches that flag.
 */
#include "appshare/ui/AppShareControl.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

namespace appshare::ui {
namespace {

QToolButton* barButton(const QString& caption, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // NoFocus keeps a click on the bar from taking keyboard focus away from the shared
    // applications.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; padding: 4px 10px; font-weight: bold; }"
                                    "QToolButton:hover { background: #5A6E8C; }"));
    return b;
}

QRect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

TfrmAppShare_Control::TfrmAppShare_Control(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(tr("Application Sharing"));
    // 200 of 255 gives an opacity of about 0.78.
    setWindowOpacity(kAlpha / 255.0);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x2F, 0x3A, 0x4C));
    setPalette(p);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    m_grip = barButton(QStringLiteral("\u2261"), tr("Brings up the text messages"), this);
    m_grip->setStyleSheet(QStringLiteral("QToolButton { background: #2E9E44; color: white; padding: 4px 6px; "
                                         "font-weight: bold; } QToolButton:hover { background: #37B852; }"));
    QToolButton* stop = barButton(tr("Stop"), tr("Stop the application Sharing and returns to normal mode"), this);
    QToolButton* users = barButton(tr("Users"), tr("Show the attendees list"), this);
    QToolButton* chat = barButton(tr("Chat"), tr("Show the text messages"), this);
    QToolButton* aulora = barButton(tr("Aulora"), tr("Show the Aulora Live window"), this);
    for (QToolButton* b : {m_grip, stop, users, chat, aulora})
        row->addWidget(b);
    connect(m_grip, &QToolButton::clicked, this, &TfrmAppShare_Control::toggleSlide);
    connect(stop, &QToolButton::clicked, this, &TfrmAppShare_Control::stopClicked);
    connect(users, &QToolButton::clicked, this, &TfrmAppShare_Control::usersClicked);
    connect(chat, &QToolButton::clicked, this, &TfrmAppShare_Control::chatClicked);
    connect(aulora, &QToolButton::clicked, this, &TfrmAppShare_Control::auloraClicked);
    adjustSize();
    // The size is fixed to the buttons' hint, and place relies on this width to align the bar's
    // right edge with the work area's.
    setFixedSize(sizeHint());
}

void TfrmAppShare_Control::ShowControlBar() {
    // Showing the bar this way always puts it back in place, whatever the grip left it as.
    m_slidOut = false;
    showInPlace();
}

void TfrmAppShare_Control::showInPlace() {
    place();
    show();
    // raise puts the bar above any other window already shown.
    raise();
}

void TfrmAppShare_Control::CloseControlBar() {
    hide();
}

void TfrmAppShare_Control::toggleSlide() {
    m_slidOut = !m_slidOut;
    showInPlace();
}

void TfrmAppShare_Control::place() {
    const QRect area = workArea();
    // Slid out, only the grip's width stays on screen: with a work area 1920 wide from x 0, a 30
    // pixel grip gives x 1890, and in place a 300 pixel bar gives x 1620 with its top at y 0
    // rather than the work area's top.
    if (m_slidOut)
        move(area.left() + area.width() - m_grip->width(), area.top());
    else
        move(area.left() + area.width() - width(), 0);
}

} // namespace appshare::ui
