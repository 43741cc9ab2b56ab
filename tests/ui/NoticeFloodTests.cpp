// A flood of refusals from the server, through the real handlers into the real prompt: the boxes come one at a
// time, never one opened from inside another, the same text once, and the window's event loop keeps running.

#include "protocol/StatusTexts.h"
#include "protocol/TDM.h"
#include "protocol/ui/WidgetPrompt.h"
#include "session/RoomView.h"
#include "support/SessionClient.h"
#include "ui/MessageBox.h"
#include "wire/MessageCodes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

std::vector<ui::TMessageBox*> visibleBoxes() {
    std::vector<ui::TMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ui::TMessageBox*>(w); box && box->isVisible())
            out.push_back(box);
    return out;
}

QString boxText(ui::TMessageBox* box) {
    for (QLabel* label : box->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    return {};
}

} // namespace

TEST(NoticeFlood, RefusalsInARowShowOneBoxAtATimeEachTextOnce) {
    QTemporaryDir dir;
    QWidget window;
    window.show();
    protocol::ui::WidgetPrompt prompt(&window);
    protocol::EventBridge bridge;
    protocol::TDM tdm(protocol::TDM::Options::privateTo(dir.path(), QStringLiteral("aulora"), {}), prompt, bridge);
    session::TRoomView view(tdm);

    // Anything that ran the flood inside a box's own event loop would show up here as two boxes at once.
    std::size_t mostAtOnce = 0;
    int ticks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        mostAtOnce = std::max(mostAtOnce, visibleBoxes().size());
    });
    watch.start(5);

    // Refused view switches with three statuses over and over, then more distinct ones than may wait.
    const std::vector<std::uint16_t> repeated{7, 8, 9};
    for (int i = 0; i < 300; ++i)
        testing_support::deliverFrame(tdm, wire::code(wire::Msg::msgViewSwitch), 3, {}, repeated[i % 3]);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(waitUntil([&] { return visibleBoxes().size() == 1; }));
    EXPECT_EQ(prompt.notices().waiting(), 2u);

    std::vector<QString> seen;
    while (!visibleBoxes().empty()) {
        ui::TMessageBox* box = visibleBoxes().front();
        seen.push_back(boxText(box));
        const int before = ticks;
        ASSERT_TRUE(waitUntil([&] { return ticks > before + 2; })) << "the event loop runs under a notice";
        box->findChild<QPushButton*>(ui::TMessageBox::caption(protocol::OK))->click();
        waitUntil([&] { return !visibleBoxes().empty(); }, 500);
    }
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], protocol::statusMessage(repeated[i]));
    EXPECT_EQ(mostAtOnce, 1u);

    for (std::uint16_t status = 1; status < 60; ++status)
        testing_support::deliverFrame(tdm, wire::code(wire::Msg::msgViewSwitch), 3, {}, status);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(waitUntil([&] { return visibleBoxes().size() == 1; }));
    EXPECT_EQ(prompt.notices().waiting(), ui::TNoticeQueue::kMaxWaiting);
    EXPECT_EQ(mostAtOnce, 1u);
}
