// The whiteboard window on an offline client: what it shows of the collection, and how the board fits its drawing
// area.

#include "BoardTestKit.h"

#include "protocol/MessageCatalogue.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace boardtest;
using protocol::code;
using protocol::Msg;
using whiteboard::ui::TfrmXBoard;
using whiteboard::ui::TBoardScaling;
using whiteboard::ui::TBoardTool;

TEST(BoardWindow, FittingTheBoard) {
    struct Case {
        QSize design;
        QSize client;
        TBoardScaling scaling;
        QSize expected;
    };
    const Case cases[] = {
        {{1600, 1200}, {1003, 603}, TBoardScaling::FitInView, {800, 600}},
        {{1024, 768}, {2003, 603}, TBoardScaling::FitInView, {800, 600}},   // wide area: the height decides
        {{600, 800}, {1003, 403}, TBoardScaling::FitInView, {300, 400}},    // portrait board
        {{600, 800}, {203, 1003}, TBoardScaling::FitInView, {200, 267}},    // portrait in a narrow area
        {{1024, 768}, {1044, 300}, TBoardScaling::FitToWidth, {1024, 768}}, // 20 pixels left for the scroll bar
        {{1024, 768}, {500, 300}, TBoardScaling::OriginalSize, {1024, 768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmXBoard::fittedSize(c.design, c.client, c.scaling), c.expected) << c.design.width();
    EXPECT_EQ(TfrmXBoard::scaledTitle(50), "Whiteboard - scaled 50%");
}

TEST(BoardWindow, FollowsTheCollectionAndThePermission) {
    BoardClient c(QString(), Shown::InWindow);
    TfrmXBoard* area = c.area();
    auto& tdm = c.tdm();
    deliver(tdm, code(Msg::BoardState), boardState({1, QStringLiteral("Whiteboard"), {}}));
    deliver(tdm, code(Msg::NewBoard), newBoard(2, QStringLiteral("Maths"), {800, 600}, 3));
    ASSERT_EQ(area->boardList()->count(), 2);
    EXPECT_EQ(area->boardList()->currentText(), "Maths (2)");
    EXPECT_FALSE(area->toolStrip()->isVisible()) << "no board permission yet";

    wire::BoardMarkupRecord hide;
    hide.setBoardIndex(2);
    hide.setState(0);
    deliver(tdm, code(Msg::BoardMarkup), fixed(hide));
    EXPECT_EQ(area->markupButton()->text(), "Markup Hidden");

    // With the permission the tools show, and a tool draws with the properties picked.
    c.setPermission(true);
    ASSERT_TRUE(area->toolStrip()->isVisible());
    area->propertyBar()->findChild<QSpinBox*>("eXPenSize")->setValue(7);
    QTest::mouseClick(area->toolStrip()->toolButton(TBoardTool::Rectangle), Qt::LeftButton);
    TActivePaintBox* board = c.box(2);
    drag(board, {{20, 20}, {120, 90}});
    ASSERT_EQ(c.board(2)->ObjectsCount(), 1);
    EXPECT_EQ(c.board(2)->Objects().front()->PenWidth(), 7);
    EXPECT_EQ(tdm.settings().DefPenWidth, 7);

    // Losing it hides them again and takes the board back to browsing.
    c.setPermission(false);
    EXPECT_FALSE(area->toolStrip()->isVisible());
    EXPECT_TRUE(area->toolStrip()->toolButton(TBoardTool::Browse)->isChecked());
    EXPECT_EQ(board->Mode(), whiteboard::TMode::tmBrowse);

    // The user's pick goes to the room's list position; the list names the board shown.
    area->boardList()->setCurrentIndex(0);
    emit area->boardList()->activated(0);
    EXPECT_EQ(c.boards().currentIndex(), 1);
    deliver(tdm, code(Msg::ShowBoard), i32(2));
    EXPECT_EQ(area->boardList()->currentText(), "Maths (2)");
}
