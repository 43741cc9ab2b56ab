/*
 * Hosts the chat panel in a stay-on-top tool window. open lends the panel to the window's layout.
 * Closing gives it back before emitting closed, after which the window deletes itself.
 */
#include "chat/ui/ChatWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace chat::ui {

TfrmChatWindow::TfrmChatWindow(QWidget* panel) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_panel(panel) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Text Chat"));
    // 230 of 255 is about 90 % opacity.
    setWindowOpacity(kAlpha / 255.0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
}

void TfrmChatWindow::open() {
    m_panel.lendTo(layout());
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    show();
}

void TfrmChatWindow::closeEvent(QCloseEvent* event) {
    m_panel.giveBack();
    event->accept();
    emit closed();
}

} // namespace chat::ui
