#include "protocol/ui/RoomListWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace protocol::ui {
namespace {

// One clickable row: number, name and access word. Tab reaches it and Enter or Space enters the room.
class RoomRow : public QWidget {
public:
    RoomRow(const wire::RoomListEntry& e, std::function<void(int)> onClick)
        : m_room(e.room()), m_onClick(std::move(onClick)) {
        setFixedHeight(TfrmRoomList::kRowStep);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(6, 0, 6, 0);
        auto* number = new QLabel(QString::number(e.room()));
        number->setFixedWidth(60);
        l->addWidget(number);
        l->addWidget(new QLabel(QString::fromUtf8(e.name().c_str())), 1);
        l->addWidget(new QLabel(roomAccessWord(e)));
        setToolTip(TfrmRoomList::tr("Enter room %1").arg(e.room()));
        setAccessibleName(toolTip() + QStringLiteral(": ") + QString::fromUtf8(e.name().c_str()));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_onClick(m_room);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            m_onClick(m_room);
        else
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        if (underMouse() || hasFocus()) {
            QPainter p(this);
            p.fillRect(rect(), palette().highlight().color().lighter(170));
        }
    }

private:
    int m_room;
    std::function<void(int)> m_onClick;
};

} // namespace

TfrmRoomList::TfrmRoomList(const RoomListContent& content, QWidget* parent, int selfCloseMs) : QDialog(parent) {
    setWindowTitle(tr("Virtual Rooms - ") + content.serverHost);
    auto* layout = new QVBoxLayout(this);
    auto* server = new QLabel(content.serverHost);
    server->setObjectName(QStringLiteral("server"));
    layout->addWidget(server);
    for (const QString& line : content.headerLines)
        layout->addWidget(new QLabel(line));

    auto* rows = new QWidget;
    auto* rowLayout = new QVBoxLayout(rows);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto& e : content.rooms)
        rowLayout->addWidget(new RoomRow(e, [this](int room) { choose(room); }));
    rowLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(420, 220);
    layout->addWidget(scroll, 1);

    auto* signOut = new QPushButton(tr("Sign Out"));
    connect(signOut, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(signOut, 0, Qt::AlignRight);

    m_selfClose.setSingleShot(true);
    connect(&m_selfClose, &QTimer::timeout, this, &QDialog::reject);
    m_selfClose.start(selfCloseMs);
}

void TfrmRoomList::choose(int room) {
    m_chosen = room;
    accept();
}

} // namespace protocol::ui
