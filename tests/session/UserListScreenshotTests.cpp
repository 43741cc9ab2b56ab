// The participant list drawn by a real X server: rows and an expanded card each stay inside their own band.

#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"
#include "support/X11Rerun.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace session;
using namespace session::ui;

namespace {

bool isWhite(const QColor& c) {
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

bool isBadgeRed(const QColor& c) {
    return c.red() > 180 && c.green() < 40 && c.blue() < 40;
}

bool isLinkBlue(const QColor& c) {
    return c.blue() > 150 && c.red() < 120 && c.green() < 120;
}

int count(const QImage& shot, const QRect& area, bool (*test)(const QColor&)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(shot.pixelColor(x, y));
    return n;
}

bool isInk(const QColor& c) {
    return !isWhite(c);
}

} // namespace

TEST(UserListOnX11, RendersRowsAndAnExpandedCardWithoutOverlap) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return rerunCurrentTestUnderX11();

    TImageList images;
    addSessionIcons(images);
    TParticipantModel model;
    TfrmUserList window(model, images);
    window.resize(260, 260);
    window.move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto add = [&](std::int32_t id, std::string_view name, std::int32_t role) {
        wire::ParticipantRecord r;
        r.setUserId(id);
        r.setDisplayName(name);
        r.setRoleValue(role);
        return model.addParticipant(r);
    };
    add(1, "Moderator Mo", 1000)->setMotionMask(8);
    TUserNode* card = add(2, "Ann Participant", 0);
    add(3, "Bob Participant", 0)->setTypingStatus(1);
    add(4, "Cy Participant", 0)->setAppShareStatus(1);
    card->setExpanded(true);
    QTest::qWait(50);

    QWidget* viewport = window.lvUsers()->viewport();
    const QPoint origin = viewport->mapTo(&window, QPoint(0, 0));
    const QImage shot = window.screen()
                            ->grabWindow(window.winId(), origin.x(), origin.y(), viewport->width(), viewport->height())
                            .toImage();
    ASSERT_EQ(shot.size(), viewport->size());
    const int w = shot.width();
    constexpr int row = TAuloraUserList::kRowHeight;
    constexpr int cardHeight = TAuloraUserList::kCardHeight;
    const int cardTop = row;
    const int afterCard = row + cardHeight;

    // Every collapsed row: a name on the left and its icons on the right, with white between them.
    for (const int top : {0, afterCard, afterCard + row}) {
        EXPECT_GT(count(shot, QRect(4, top + 3, 60, 14), isInk), 20) << "name in row at " << top;
        EXPECT_GT(count(shot, QRect(w - 17, top + 2, 16, 16), isInk), 20) << "microphone in row at " << top;
        EXPECT_EQ(count(shot, QRect(4, top, w - 130, 2), isInk), 0) << "top of row at " << top;
    }
    EXPECT_GT(count(shot, QRect(w - 51, 2, 16, 16), isInk), 20) << "yes answer of the first row";
    EXPECT_GT(count(shot, QRect(w - 97, afterCard + 2, 16, 16), isInk), 20) << "typing mark";
    EXPECT_GT(count(shot, QRect(w - 79, afterCard + row + 2, 16, 16), isInk), 20) << "sharing mark";

    // The card: its border, the picture frame, the link and the red badge, all inside its 75-pixel band.
    EXPECT_FALSE(isWhite(shot.pixelColor(0, cardTop + cardHeight / 2))) << "left border";
    EXPECT_FALSE(isWhite(shot.pixelColor(w - 1, cardTop + cardHeight / 2))) << "right border";
    EXPECT_FALSE(isWhite(shot.pixelColor(4, cardTop + 40))) << "picture frame";
    EXPECT_GT(count(shot, QRect(70, cardTop + 50, 80, 18), isLinkBlue), 10) << "More Options";
    const QRect badge(w - 49, cardTop + 58, 45, 13);
    EXPECT_GT(count(shot, badge, isBadgeRed), 45 * 13 / 2) << "ONLINE badge";
    EXPECT_EQ(count(shot, QRect(0, 0, w, cardTop + 56), isBadgeRed), 0) << "badge above its place";
    EXPECT_EQ(count(shot, QRect(0, afterCard, w, shot.height() - afterCard), isBadgeRed), 0) << "badge below card";
    // The card's last pixel row is left to the panel, so the border never touches the next row.
    EXPECT_EQ(count(shot, QRect(8, afterCard - 1, w - 16, 1), isInk), 0) << "gap under the card";
    // Nothing below the last row.
    EXPECT_EQ(count(shot, QRect(0, afterCard + 3 * row, w, shot.height() - afterCard - 3 * row), isInk), 0);
}
