#include "protocol/ui/RoomListWindow.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using protocol::ui::TfrmRoomList;

namespace {

protocol::RoomListContent content() {
    protocol::RoomListContent c;
    c.serverHost = QStringLiteral("rooms.example");
    c.headerLines = {QStringLiteral("Welcome Ann,"), QStringLiteral("Participant account")};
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
    TfrmRoomList list(content());
    QStringList texts;
    for (auto* l : list.findChildren<QLabel*>())
        texts << l->text();
    for (const char* expected : {"rooms.example", "Welcome Ann,", "1001", "Room 1002", "Public", "Expired"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

TEST(RoomList, ClosesItselfWithoutAChoice) {
    TfrmRoomList list(content(), nullptr, 50);
    list.exec();
    EXPECT_EQ(list.chosenRoom(), 0);
}

TEST(RoomList, AChoiceClosesWithTheRoom) {
    TfrmRoomList list(content());
    QTimer::singleShot(0, &list, [&] { list.choose(1002); });
    list.exec();
    EXPECT_EQ(list.chosenRoom(), 1002);
}
