/*
 * Builds the room-list dialog from RoomListContent: the server's name, the account's non-blank
 * header lines, and a three-column table with each room's number kept in column 0's UserRole data.
 * Join, and activating a row, go through joinSelected to choose, which records the number and
 * accepts. Sign Out and the single-shot timer both reject and leave the choice at 0. The caller
 * reads chosenRoom after exec returns.
 */
#include "protocol/ui/RoomListWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace protocol::ui {

TfrmRoomList::TfrmRoomList(const RoomListContent& content, QWidget* parent, int selfCloseMs)
    : QDialog(parent), m_rooms(new QTreeWidget(this)) {
    setWindowTitle(tr("Virtual Rooms - ") + content.serverHost);
    auto* layout = new QVBoxLayout(this);
    auto* server = new QLabel(content.serverHost);
    server->setObjectName(QStringLiteral("server"));
    layout->addWidget(server);
    // The account's lines; a field the account does not have leaves no empty line.
    for (const QString& line : content.headerLines)
        if (!line.trimmed().isEmpty() && line.trimmed() != u"Welcome ,")
            layout->addWidget(new QLabel(line));

    m_rooms->setObjectName(QStringLiteral("rooms"));
    m_rooms->setHeaderLabels({tr("Room"), tr("Name"), tr("Access")});
    m_rooms->setRootIsDecorated(false);
    m_rooms->setUniformRowHeights(true);
    m_rooms->setAllColumnsShowFocus(true);
    m_rooms->header()->setStretchLastSection(false);
    m_rooms->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_rooms->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_rooms->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    for (const auto& e : content.rooms) {
        auto* row = new QTreeWidgetItem(
            m_rooms, {QString::number(e.room()), QString::fromUtf8(e.name().c_str()), roomAccessWord(e)});
        // The number is kept as data so that choosing never parses the displayed text.
        row->setData(0, Qt::UserRole, e.room());
        row->setToolTip(1, tr("Double-click or Join to enter room %1").arg(e.room()));
    }
    m_rooms->setMinimumSize(420, 220);
    layout->addWidget(m_rooms, 1);

    auto* buttons = new QDialogButtonBox;
    m_join = buttons->addButton(tr("Join"), QDialogButtonBox::AcceptRole);
    m_join->setObjectName(QStringLiteral("join"));
    m_join->setDefault(true);
    auto* signOut = buttons->addButton(tr("Sign Out"), QDialogButtonBox::RejectRole);
    signOut->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(m_join, &QPushButton::clicked, this, &TfrmRoomList::joinSelected);
    connect(signOut, &QPushButton::clicked, this, &QDialog::reject);
    // itemActivated covers a double click and Enter on a row; both use the current row, like Join.
    connect(m_rooms, &QTreeWidget::itemActivated, this, [this] { joinSelected(); });
    connect(m_rooms, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_join->setEnabled(current != nullptr); });
    // The first row starts selected so that Enter or Join works at once; an empty list leaves Join
    // disabled.
    if (m_rooms->topLevelItemCount() > 0)
        m_rooms->setCurrentItem(m_rooms->topLevelItem(0));
    m_join->setEnabled(m_rooms->currentItem() != nullptr);
    m_rooms->setFocus();

    m_selfClose.setSingleShot(true);
    connect(&m_selfClose, &QTimer::timeout, this, &QDialog::reject);
    // The timer starts with the dialog and nothing restarts it, so the list closes selfCloseMs
    // after opening (120000 ms by default, two minutes), even in the middle of a choice.
    m_selfClose.start(selfCloseMs);
}

void TfrmRoomList::joinSelected() {
    // With no current row nothing happens, and the dialog stays open.
    if (const QTreeWidgetItem* row = m_rooms->currentItem())
        choose(row->data(0, Qt::UserRole).toInt());
}

void TfrmRoomList::choose(int room) {
    // The room is not checked against the table; any number given here becomes chosenRoom.
    m_chosen = room;
    accept();
}

} // namespace protocol::ui
