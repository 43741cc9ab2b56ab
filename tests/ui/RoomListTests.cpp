/*
 * Tests the room-list dialog built from a RoomListContent. The content() helper supplies a host,
 * two header lines and rooms 1001 (open) and 1002 (expired), and each test builds a fresh
 * TfrmRoomList from it. One test reads the labels, column headers and cells. The others check that
 * a choice made with the Join button, Return, a double click or choose() ends the dialog with that
 * room and Accepted, and that a dialog closing on its own reports room 0.
 */
#include "protocol/ui/RoomListWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using protocol::ui::TfrmRoomList;

namespace {

protocol::RoomListContent content() {
    protocol::RoomListContent c;
    c.serverHost = QStringLiteral("rooms.example");
    c.headerLines = {QStringLiteral("Welcome Ann,"), QStringLiteral("Participant account")};
    // Each pair is a room number and its access value, so one row shows the open word and the
    // other the expired word.
    const std::pair<int, int> rooms[] = {{1001, wire::RoomListEntry::Open}, {1002, wire::RoomListEntry::Expired}};
    for (auto [number, access] : rooms) {
        wire::RoomListEntry e;
        e.setRoom(number);
        e.setName("Room " + std::to_string(number));
        e.setAccess(access);
        c.rooms.push_back(e);
    }
    return c;
}

} // namespace

TEST(RoomList, RowsHeaderAndAccessWords) {
    protocol::RoomListContent c = content();
    // The empty string sits at index 1. The expected labels hold only the host and the two
    // non-empty lines, so an empty header line must produce no label text of its own.
    c.headerLines.insert(1, QString()); // an account without an e-mail address
    TfrmRoomList list(c);
    QStringList labels;
    for (auto* l : list.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"rooms.example", "Welcome Ann,", "Participant account"}));
    const QTreeWidget* rooms = list.rooms();
    EXPECT_EQ(rooms->headerItem()->text(0), "Room");
    EXPECT_EQ(rooms->headerItem()->text(1), "Name");
    EXPECT_EQ(rooms->headerItem()->text(2), "Access");
    ASSERT_EQ(rooms->topLevelItemCount(), 2);
    EXPECT_EQ(rooms->topLevelItem(0)->text(0), "1001");
    EXPECT_EQ(rooms->topLevelItem(1)->text(1), "Room 1002");
    // The access column shows words, not values: Open appears as "Public" and Expired as
    // "Expired".
    EXPECT_EQ(rooms->topLevelItem(0)->text(2), "Public");
    EXPECT_EQ(rooms->topLevelItem(1)->text(2), "Expired");
}

TEST(RoomList, JoinEnterAndDoubleClickChooseTheSelectedRoom) {
    enum class How { Join, Enter, DoubleClick };
    for (How how : {How::Join, How::Enter, How::DoubleClick}) {
        TfrmRoomList list(content());
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTreeWidget* rooms = list.rooms();
        // The second row is made current, so every way of choosing must report 1002, not the first
        // row's 1001.
        rooms->setCurrentItem(rooms->topLevelItem(1));
        const QRect cell = rooms->visualItemRect(rooms->topLevelItem(1));
        switch (how) {
        case How::Join:
            list.joinButton()->click();
            break;
        case How::Enter:
            QTest::keyClick(rooms, Qt::Key_Return);
            break;
        case How::DoubleClick:
            // The widget form of a double click sends no press of its own; a real one starts with one.
            QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, cell.center());
            break;
        }
        // Streaming int(how) names the failing way in the message: 0 is Join, 1 is Enter and 2 is
        // DoubleClick.
        EXPECT_EQ(list.chosenRoom(), 1002) << int(how);
        EXPECT_EQ(list.result(), QDialog::Accepted) << int(how);
    }
}

TEST(RoomList, ClosesItselfWithoutAChoice) {
    // With 50 as the third argument, exec() returns with no input at all, and chosenRoom() then
    // reads 0, meaning no room was chosen.
    TfrmRoomList list(content(), nullptr, 50);
    list.exec();
    EXPECT_EQ(list.chosenRoom(), 0);
}

TEST(RoomList, AChoiceClosesWithTheRoom) {
    TfrmRoomList list(content());
    // The zero-delay timer runs choose() only after exec() has started its own event loop, so the
    // choice itself is what ends the dialog.
    QTimer::singleShot(0, &list, [&] { list.choose(1002); });
    list.exec();
    EXPECT_EQ(list.chosenRoom(), 1002);
}
