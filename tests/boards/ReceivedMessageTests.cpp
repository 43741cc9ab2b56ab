// Board messages as the server sends them, handed to an offline client's real dispatcher.

#include "BoardTestKit.h"

#include "protocol/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace boardtest;
using protocol::code;
using protocol::Msg;
using protocol::WM;
using K = whiteboard::TPaintObjectKind;

namespace {

// Hands server payloads built in the test straight to the dispatcher of a client with no
// connection, then checks what the board collection holds. The cases cover how objects are keyed
// and reordered, board removal, markup, the pointer, board lists, new boards, permission,
// playback, saving and the message catalogue. The fixture's send wraps deliver with an optional
// status. boardWith loads a board and makes it current, and idsOn and boardIndices read back ids
// and board indices in list order. Requests the client makes cannot leave, so every change comes
// from a delivered message.
class Received : public ::testing::Test {
protected:
    // A nonzero status with an empty payload is how the tests below write a server refusal.
    void send(Msg m, const wire::Bytes& payload, std::uint16_t status = 0) {
        deliver(c.tdm(), code(m), payload, status);
    }
    // A board with plain rectangles of the given (user, object) ids, made current by the room.
    void boardWith(int index, std::vector<std::pair<int, int>> ids) {
        TestBoard b;
        b.index = index;
        for (auto [user, object] : ids)
            b.objects.push_back({user, object, objectStream(K::pkRectangle, {10, 10, 50, 50})});
        // The contents arrive first and ShowBoard follows, so the board is loaded when it becomes
        // current.
        send(Msg::BoardState, boardState(b));
        send(Msg::ShowBoard, i32(index));
    }
    std::vector<std::pair<int, int>> idsOn(int index) {
        std::vector<std::pair<int, int>> ids;
        for (const auto& o : c.board(index)->Objects())
            ids.emplace_back(o->UserId(), o->ObjectId());
        return ids;
    }
    std::vector<int> boardIndices() {
        std::vector<int> out;
        for (const auto& b : c.boards().Boards())
            out.push_back(b->Index());
        return out;
    }

    // An empty link gives a client with no connection, and messages reach it only through deliver.
    BoardClient c{QString()};
};

} // namespace

TEST_F(Received, ObjectsAreKeyedByUserAndObjectId) {
    boardWith(1, {});
    // objectUpdate takes, in order, the update type, the board, the user id, the object id and the
    // stream.
    const auto rect = [](int left) { return objectStream(K::pkRectangle, {left, 10, left + 40, 60}); };
    send(Msg::PaintObjectUpdate, objectUpdate(0, 1, 7, 1, rect(0)));
    send(Msg::PaintObjectUpdate, objectUpdate(0, 1, 8, 1, rect(100))); // same object id, another user
    send(Msg::PaintObjectUpdate, objectUpdate(1, 1, 7, 1, rect(200))); // a change moves 7's object
    send(Msg::PaintObjectUpdate, objectUpdate(1, 1, 7, 5, rect(300))); // a change of an unknown object creates it
    // A change keeps the object in its place, and a change to an unknown pair (7, 5) adds it at
    // the end.
    ASSERT_EQ(idsOn(1), (std::vector<std::pair<int, int>>{{7, 1}, {8, 1}, {7, 5}}));
    EXPECT_EQ(c.board(1)->FindObject(7, 1)->Left(), 200);
    EXPECT_EQ(c.board(1)->FindObject(8, 1)->Left(), 100);

    // A deletion (type 2) needs no stream and removes only the pair (8, 1), leaving (7, 1) in
    // place.
    send(Msg::PaintObjectUpdate, objectUpdate(2, 1, 8, 1, {}));
    send(Msg::PaintObjectUpdate, objectUpdate(0, 9, 7, 2, rect(0))); // no board 9: ignored
    wire::Bytes cut = objectUpdate(1, 1, 7, 5, rect(400));
    // With 6 bytes cut, the declared stream length runs past the payload, so the whole frame is
    // dropped and (7, 5) stays at 300.
    cut.resize(cut.size() - 6); // the stream runs past the payload
    send(Msg::PaintObjectUpdate, cut);
    EXPECT_EQ(idsOn(1), (std::vector<std::pair<int, int>>{{7, 1}, {7, 5}}));
    EXPECT_EQ(c.board(1)->FindObject(7, 5)->Left(), 300);
    // Only the cut frame counts as dropped. The frame for a missing board is ignored without being
    // counted.
    EXPECT_EQ(c.tdm().dispatcher().droppedFrames(), 1u);
}

TEST_F(Received, ReorderMovesToFrontOrPosition) {
    boardWith(1, {{7, 1}, {7, 2}, {8, 3}});
    const auto reorder = [&](int objectId, int moveTo, int userId) {
        wire::ReorderObjectRecord r;
        r.setBoardIndex(1);
        r.setObjectId(objectId);
        r.setMoveTo(moveTo);
        r.setUserId(userId);
        send(Msg::ReorderObject, fixed(r));
    };
    // A target of -1 moves the object to the end of the list. A target of 0, below, moves it to
    // the start.
    reorder(1, -1, 7);
    EXPECT_EQ(idsOn(1), (std::vector<std::pair<int, int>>{{7, 2}, {8, 3}, {7, 1}}));
    reorder(3, 0, 8);
    EXPECT_EQ(idsOn(1), (std::vector<std::pair<int, int>>{{8, 3}, {7, 2}, {7, 1}}));
    // The pair (7, 3) does not exist, so nothing moves, even though object 3 does exist under user
    // 8.
    reorder(3, 0, 7); // (7, 3) does not exist
    EXPECT_EQ(idsOn(1), (std::vector<std::pair<int, int>>{{8, 3}, {7, 2}, {7, 1}}));
}

TEST_F(Received, RemovingBoards) {
    // Board 1 arrives last, so it is not the first of the list.
    for (int index : {5, 3, 1, 4})
        boardWith(index, {});
    const auto remove = [&](int board, int show) {
        wire::RemoveBoardsRecord r;
        r.setBoardToRemove(board);
        r.setBoardToShow(show);
        send(Msg::RemoveBoards, fixed(r));
    };
    // After the four boards arrive, board 4 is current. Removing it with 3 to show leaves 5, 3, 1
    // in arrival order.
    remove(4, 3); // the current board goes, board 3 shows
    EXPECT_EQ(boardIndices(), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(c.boards().currentIndex(), 3);
    EXPECT_EQ(c.boards().activeBoardIndex(), 3);
    // Removing all boards keeps board 1 even though it is not the first in the list, and board 1
    // becomes current.
    remove(wire::kRemoveAllBoards, 1);
    EXPECT_EQ(boardIndices(), std::vector<int>{1});
    EXPECT_EQ(c.boards().currentIndex(), 1);
    EXPECT_EQ(c.boxes().Boards().size(), 1) << "the removed boards' boxes went with them";
    EXPECT_EQ(c.area(), nullptr);

    // A refusal comes back with the status and no payload: its text is shown and nothing changes.
    send(Msg::RemoveBoards, {}, 27);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.messageCount(WM::StatusText), 1);
    EXPECT_EQ(boardIndices(), std::vector<int>{1});
}

TEST_F(Received, MarkupAndPointer) {
    boardWith(1, {{7, 1}, {7, 2}});
    boardWith(2, {});
    TBoardModel* one = c.board(1);
    const auto markup = [&](int board, int state) {
        wire::BoardMarkupRecord r;
        r.setBoardIndex(board);
        r.setState(state);
        send(Msg::BoardMarkup, fixed(r));
    };
    // Markup state 0 hides the markup, 1 shows it, and 2 clears the board's objects.
    markup(1, 0);
    EXPECT_FALSE(one->MarkupVisible());
    markup(1, 1);
    EXPECT_TRUE(one->MarkupVisible());
    markup(1, 2);
    EXPECT_EQ(one->ObjectsCount(), 0);

    // The pointer shows only on the board being shown, centred on the point at the board's scale.
    c.boxes().SetScale(true);
    TActivePaintBox* two = c.box(2);
    // With scaling on and the box at 512×384, the point (100, 60) lands at (50, 30), and the
    // pointer is drawn 12 pixels up and left of it.
    two->resize(512, 384);
    const auto pointer = [&](int board) {
        wire::BoardPointerRecord r;
        r.setBoardIndex(board);
        r.setX(100);
        r.setY(60);
        r.setShow(true);
        r.setPointerIndex(4);
        send(Msg::BoardPointer, fixed(r));
    };
    // Board 2 was shown last, so a pointer on board 1 shows nowhere.
    pointer(1);
    EXPECT_FALSE(c.box(1)->PointerShown());
    EXPECT_FALSE(two->PointerShown());
    pointer(2);
    ASSERT_TRUE(two->PointerShown());
    EXPECT_EQ(two->PointerPosition(), QPoint(50 - 12, 30 - 12));
}

TEST_F(Received, BoardListRunKeepsWhatWasReadBeforeABrokenRecord) {
    TestBoard loaded{2, QStringLiteral("Maths"), {{7, 1, objectStream(K::pkEllipse, {0, 0, 30, 30})}}};
    TestBoard deferred{3, QStringLiteral("Later"), {}, true};
    TestBoard broken{4, QStringLiteral("Broken"), {}};
    wire::Bytes run = boardState(loaded);
    for (const TestBoard* b : {&deferred, &broken}) {
        const wire::Bytes more = boardState(*b);
        run.insert(run.end(), more.begin(), more.end());
    }
    // Cutting 3 bytes breaks only the third record. The two before it are kept.
    run.resize(run.size() - 3);
    send(Msg::msgBoardList, run);
    QCoreApplication::processEvents();

    EXPECT_EQ(boardIndices(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(c.board(2)->BoardLoaded());
    EXPECT_EQ(c.board(2)->ObjectsCount(), 1);
    EXPECT_EQ(c.board(2)->BoardTitle, "Maths");
    EXPECT_FALSE(c.board(3)->BoardLoaded());
    EXPECT_EQ(c.boards().currentIndex(), 0) << "a board list shows nothing by itself";
    // Only board 2 is loaded, and it reports progress and then done. The deferred board 3 adds
    // nothing.
    EXPECT_EQ(c.messageCount(WM::BoardLoading), 2) << "progress and done for the one loaded board";

    // Offline the request for the deferred board's content cannot leave, but showing it still works.
    send(Msg::BoardSync, i32(3));
    EXPECT_EQ(c.boards().currentIndex(), 3);
    EXPECT_FALSE(c.board(3)->BoardLoaded());
    send(Msg::BoardState, boardState({3, QStringLiteral("Later"), {{7, 4, objectStream(K::pkLine, {0, 0, 9, 9})}}}));
    EXPECT_TRUE(c.board(3)->BoardLoaded());
    EXPECT_EQ(c.board(3)->ObjectsCount(), 1);
}

TEST_F(Received, NewBoards) {
    // An empty title becomes "Whiteboard", and the new board becomes both current and active.
    send(Msg::NewBoard, newBoard(2, QString(), {800, 600}, 7));
    ASSERT_NE(c.board(2), nullptr);
    EXPECT_EQ(c.board(2)->BoardTitle, "Whiteboard");
    EXPECT_EQ(c.board(2)->DesignSize(), QSize(800, 600));
    EXPECT_TRUE(c.board(2)->BoardLoaded());
    EXPECT_EQ(c.boards().currentIndex(), 2);
    EXPECT_EQ(c.boards().activeBoardIndex(), 2);

    // Refused by the server: the message, no board.
    send(Msg::NewBoard, {}, 33);
    EXPECT_EQ(c.client().prompt().boxTexts(),
              QStringList{"Unable to create a new whiteboard. Please remove some boards first and then try again."});
    EXPECT_EQ(c.client().prompt().boxes.back().caption, "Server");

    // Sizes no board may have create nothing, in either message.
    send(Msg::NewBoard, newBoard(3, QStringLiteral("huge"), {16384, 16384}, 7));
    // A height of 0 is refused the same way in a BoardState as an oversized board is in a
    // NewBoard.
    send(Msg::BoardState, boardState({4, QStringLiteral("flat"), {}, false, {640, 0}}));
    EXPECT_EQ(boardIndices(), std::vector<int>{2});
    EXPECT_EQ(c.boards().currentIndex(), 2);

    // Nor does a board list with more boards than any room keeps.
    wire::Bytes many;
    // Board 2 plus kMaxBoards more adds up to one board over the limit, so the last record, index
    // 10 + kMaxBoards - 1, is the one left out.
    for (int index = 10; index < 10 + whiteboard::TXAuloraWhiteBoards::kMaxBoards; ++index) {
        const wire::Bytes one = boardState({index, QStringLiteral("x"), {}, true, {64, 48}});
        many.insert(many.end(), one.begin(), one.end());
    }
    send(Msg::msgBoardList, many);
    EXPECT_EQ(c.boards().Count(), whiteboard::TXAuloraWhiteBoards::kMaxBoards);
    EXPECT_EQ(c.board(10 + whiteboard::TXAuloraWhiteBoards::kMaxBoards - 1), nullptr);
}

TEST_F(Received, WithoutBoardPermissionBoardsRefuseInput) {
    boardWith(1, {});
    TActivePaintBox* b = c.box(1);
    b->SetCurrentTool(K::pkRectangle);
    b->SetMode(whiteboard::TMode::tmPaint);
    // Taking the permission away makes the box read-only and switches paint mode back to browse.
    // Even forcing paint mode again adds nothing.
    c.setPermission(false);
    EXPECT_TRUE(b->Readonly);
    EXPECT_EQ(b->Mode(), whiteboard::TMode::tmBrowse);
    b->SetMode(whiteboard::TMode::tmPaint);
    drag(b, {{10, 10}, {80, 80}});
    EXPECT_EQ(c.board(1)->ObjectsCount(), 0);

    c.setPermission(true);
    EXPECT_FALSE(b->Readonly);
    drag(b, {{10, 10}, {80, 80}});
    EXPECT_EQ(c.board(1)->ObjectsCount(), 1);
    // New boards follow the permission too.
    c.setPermission(false);
    // A board created while the permission is off starts out read-only.
    send(Msg::NewBoard, newBoard(2, QStringLiteral("B"), {640, 480}, 7));
    EXPECT_TRUE(c.box(2)->Readonly);
}

TEST(Playback, ReceivedMarkupIsAlwaysVisibleAndBoardsAreReadOnly) {
    // A file path instead of a room link gives a playback client.
    BoardClient player(QDir::temp().filePath(QStringLiteral("lesson.al7")));
    ASSERT_TRUE(player.tdm().playback());
    // Even with the permission on, playback boards stay read-only, and a received hide leaves the
    // markup visible.
    player.setPermission(true);
    deliver(player.tdm(), code(Msg::NewBoard), newBoard(2, QStringLiteral("B"), {640, 480}, 7, false));
    deliver(player.tdm(), code(Msg::BoardState), boardState({3, QStringLiteral("C"), {}, false, {640, 480}, false}));
    wire::BoardMarkupRecord hide;
    hide.setBoardIndex(2);
    hide.setState(0);
    deliver(player.tdm(), code(Msg::BoardMarkup), fixed(hide));
    for (int index : {2, 3}) {
        EXPECT_TRUE(player.board(index)->MarkupVisible()) << index;
        EXPECT_TRUE(player.box(index)->Readonly) << index;
    }
    EXPECT_FALSE(player.boards().mayWrite());
}

TEST(SaveAll, NumberedFilesStayInTheFolder) {
    BoardClient c{QString()};
    deliver(c.tdm(), code(Msg::BoardState), boardState({1, QStringLiteral("v1.2 notes"), {}, false, {64, 48}}));
    deliver(c.tdm(), code(Msg::BoardState), boardState({2, QStringLiteral("../../escape"), {}, false, {64, 48}}));
    QTemporaryDir dir;
    ASSERT_TRUE(c.boards().SaveAll(dir.path(), 2));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("0 v1_2 notes.png"), QStringLiteral("1 ______escape.png")}));
    QImage saved(QDir(dir.path()).filePath(QStringLiteral("0 v1_2 notes.png")));
    // The saved image has the board's design size, 64×48.
    EXPECT_EQ(saved.size(), QSize(64, 48));
}

TEST(Catalogue, EveryBoardCodeHasItsHandler) {
    BoardClient c{QString()};
    int codes = 0;
    for (const protocol::MessageInfo& m : protocol::messageCatalogue()) {
        // Only whiteboard codes marked as handled count, and each of them needs a handler in the
        // dispatcher.
        if (m.owner != protocol::Owner::Whiteboard || !m.handled())
            continue;
        ++codes;
        EXPECT_TRUE(c.tdm().dispatcher().hasHandler(m.code)) << m.name;
    }
    EXPECT_EQ(codes, 10);
}
