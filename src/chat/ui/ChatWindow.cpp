#include "chat/ui/ChatWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace chat::ui {

TfrmChatWindow::TfrmChatWindow(QWidget* panel)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_panel(panel), m_home(panel->parentWidget()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Text Chat"));
    setWindowOpacity(kAlpha / 255.0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    if (m_home)
        if (auto* box = qobject_cast<QBoxLayout*>(m_home->layout()))
            m_homeIndex = box->indexOf(panel);
}

void TfrmChatWindow::open() {
    if (m_panel)
        layout()->addWidget(m_panel);
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    show();
    if (m_panel)
        m_panel->show();
}

void TfrmChatWindow::closeEvent(QCloseEvent* event) {
    if (m_panel) {
        auto* box = m_home ? qobject_cast<QBoxLayout*>(m_home->layout()) : nullptr;
        if (box && m_homeIndex >= 0) {
            box->insertWidget(std::min(m_homeIndex, static_cast<int>(box->count())), m_panel);
        } else {
            m_panel->setParent(m_home);
            if (m_home && m_home->layout())
                m_home->layout()->addWidget(m_panel);
        }
        m_panel->show();
    }
    event->accept();
    emit closed();
}

} // namespace chat::ui
