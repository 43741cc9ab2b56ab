// Boards between real clients through a real aulora-roomd.

#include "BoardTestKit.h"

#include "protocol/MessageCatalogue.h"
#include "support/RecordingRelay.h"
#include "support/RoomServerProcess.h"
#include "whiteboard/JpegCodec.h"
#include "wire/LoginRecords.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace boardtest;
using namespace testing_support;
using protocol::code;
using protocol::Msg;
using whiteboard::TMode;
using whiteboard::ui::TBoardTool;
using K = whiteboard::TPaintObjectKind;

namespace {

// Starts a room server for each test, joins real board clients to it, and checks that drawing,
// moving, deleting, undo and redo, new boards and board removal reach the other clients with the
// same (user, object) id pairs. The fixture's join returns a reference to a client owned by
// m_clients, and it only returns once the room's active board is current and loaded. Board calls
// and the board state they expect therefore run after join. One test sends a client through a
// RecordingRelay by rewriting the port in its join link. It then parses the recorded bytes with
// sentFrames and compares each whiteboard frame's header and payload with layouts built by hand
// from le32 and concat.
struct SentFrame {
    wire::MessageHeader header;
    wire::Bytes payload;
};

// What a client sent through the relay: the unframed handshake, then its frames.
std::vector<SentFrame> sentFrames(const std::vector<std::uint8_t>& bytes) {
    std::vector<SentFrame> frames;
    wire::ByteReader r(bytes);
    // The handshake has no frame headers, so the version record, a big-endian 32-bit value and the
    // login record are read field by field and thrown away before any frame is parsed.
    wire::VersionRecord().read(r);
    r.u32be();
    wire::LoginRecord().read(r);
    // The loop ends once fewer bytes remain than a header needs, so a header recorded only in part
    // is ignored.
    while (r.remaining() >= wire::MessageHeader::kSize) {
        const auto h = wire::MessageHeader::read(r);
        // A negative length counts as 0, and a length past the recorded bytes is cut to what
        // remains. For example, a header claiming 100 bytes with 40 left gives a 40-byte payload,
        // and the next check then ends the loop.
        const auto body =
            r.bytes(std::min<std::size_t>(static_cast<std::size_t>(std::max(h.length, 0)), r.remaining()));
        frames.push_back({h, wire::Bytes(body.begin(), body.end())});
    }
    return frames;
}

// Named so that the expected payloads below read as a row of 32-bit fields.
wire::Bytes le32(std::int32_t v) {
    return i32(v);
}

// Appends the parts in the order given, so a payload is written down field by field.
wire::Bytes concat(std::initializer_list<wire::Bytes> parts) {
    wire::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Clicks the tool's button in the board area's tool strip as a user would, so it needs a client
// whose area exists.
void useTool(BoardClient& c, TBoardTool tool) {
    QTest::mouseClick(c.area()->toolStrip()->toolButton(tool), Qt::LeftButton);
}

// Sets the tool and paint mode on the box directly instead of going through the tool strip, then
// drags through the points.
void paint(TActivePaintBox* box, K kind, const std::vector<QPoint>& points) {
    box->SetCurrentTool(kind);
    box->SetMode(TMode::tmPaint);
    drag(box, points);
}

// The pairs come in the board's object order, so comparing two results checks both which objects
// exist and their order.
std::vector<std::pair<int, int>> idsOf(const TBoardModel* board) {
    std::vector<std::pair<int, int>> ids;
    for (const auto& o : board->Objects())
        ids.emplace_back(o->UserId(), o->ObjectId());
    return ids;
}

class BoardsEndToEnd : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before it starts when the server process failed, and prints
    // the server's error text.
    void SetUp() override { ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString(); }

    // Enters the room and waits until the board the room shows is in and shown.
    BoardClient& join(std::size_t account, Shown shown = Shown::InPanel, int port = 0) {
        // The link belongs to the given account, so which account joins decides the client's role
        // in the room.
        QString link = m_server.joinLink(account);
        // The server port sits between commas in the link. Replacing it there makes the client
        // connect to another port, such as a relay's.
        if (port != 0)
            link.replace(QStringLiteral(",%1,").arg(m_server.port()), QStringLiteral(",%1,").arg(port));
        // The vector holds unique_ptrs, so the references handed out by earlier joins stay valid
        // when it grows.
        m_clients.push_back(std::make_unique<BoardClient>(link, shown));
        BoardClient& c = *m_clients.back();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(c.client().enterRoom());
        EXPECT_TRUE(waitUntil([&] {
            const int active = c.boards().activeBoardIndex();
            // An active index of 0 means the room has not yet named a board, so the wait only ends
            // once a real board is both current and loaded.
            return active != 0 && c.boards().currentIndex() == active && c.board(active)->BoardLoaded();
        }));
        return c;
    }

    // Each test gets its own server process, so no room state carries over between tests.
    RoomServerProcess m_server;
    std::vector<std::unique_ptr<BoardClient>> m_clients;
};

} // namespace

TEST_F(BoardsEndToEnd, AStrokeAppearsOnTheOtherBoardWithTheSameIds) {
    BoardClient& mod = join(0, Shown::InWindow);
    BoardClient& ann = join(1);
    ASSERT_TRUE(mod.area()->toolStrip()->isVisible());
    // The second client may not write, yet the test expects it to receive the stroke all the same.
    EXPECT_FALSE(ann.boards().mayWrite());

    useTool(mod, TBoardTool::Pencil);
    TActivePaintBox* myBox = mod.box(1);
    TBoardModel* mine = mod.board(1);
    ASSERT_EQ(myBox->Mode(), TMode::tmPaint);
    // Four points dragged with the pencil make one object, and that object's user id is the
    // drawer's.
    drag(myBox, {{100, 100}, {120, 110}, {150, 140}, {200, 150}});
    ASSERT_EQ(mine->ObjectsCount(), 1);
    const whiteboard::TPaintObject* drawn = mine->Objects().front().get();
    EXPECT_EQ(drawn->UserId(), mod.id());

    TBoardModel* theirs = ann.board(1);
    ASSERT_TRUE(waitUntil([&] { return theirs->ObjectsCount() == 1; }));
    const whiteboard::TPaintObject* seen = theirs->Objects().front().get();
    // Both boards must hold the same (user id, object id) pair, not just an object that looks the
    // same.
    EXPECT_EQ(idsOf(theirs), idsOf(mine));
    EXPECT_EQ(seen->Kind(), K::pkPencil);
    EXPECT_EQ(seen->Points(), drawn->Points());
    EXPECT_EQ(seen->PenWidth(), drawn->PenWidth());

    // Moved with the selection tool: the change travels; deleted with the Del key: it goes everywhere.
    useTool(mod, TBoardTool::Browse);
    // The drag starts on the stroke and moves it by (20, 20), so its first point goes from (100,
    // 100) to (120, 120).
    drag(myBox, {{150, 125}, {170, 145}});
    ASSERT_EQ(drawn->Points().front(), QPoint(120, 120));
    // This reads through the pointer taken before the move, so the received change has to update
    // the existing object rather than replace it.
    ASSERT_TRUE(waitUntil([&] { return seen->Points() == drawn->Points(); }));
    // The stroke is still selected after the move, so Delete removes it, and the removal has to
    // reach the other board.
    QTest::keyClick(myBox, Qt::Key_Delete);
    EXPECT_EQ(mine->ObjectsCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return theirs->ObjectsCount() == 0; }));
}

TEST_F(BoardsEndToEnd, ALateJoinerGetsEveryBoardAndObject) {
    BoardClient& mod = join(0);
    // The picture must take the board list past the server's budget for whole boards; a fast link carries it.
    mod.tdm().applyConnectionSpeed(100'000'000, false);
    QImage noise(1024, 768, QImage::Format_RGB32);
    // The fixed seed makes the same noise on every run. Random pixels compress poorly, which is
    // why the quality-100 JPEG checked below is larger than 1 MiB.
    QRandomGenerator random(42);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate());
    ASSERT_GT(whiteboard::encodeJpeg(noise, 100).size(), 1u << 20);

    paint(mod.box(1), K::pkRectangle, {{10, 10}, {90, 60}});
    // Boards are numbered in creation order, and the new board becomes current, which the wait
    // checks as index 2. The longer timeout allows for the large upload.
    mod.boards().SendNewBoard(QStringLiteral("Photo"), 1024, 768, whiteboard::kColorWhite, noise, 100, true);
    ASSERT_TRUE(waitUntil([&] { return mod.boards().currentIndex() == 2; }, 20000));
    paint(mod.box(2), K::pkLine, {{5, 5}, {300, 200}});
    mod.boards().SendNewBoard(QStringLiteral("Plain"), 800, 600, whiteboard::kColorWhite, QImage(), 0, true);
    ASSERT_TRUE(waitUntil([&] { return mod.boards().currentIndex() == 3; }));
    paint(mod.box(3), K::pkEllipse, {{50, 50}, {150, 120}});
    paint(mod.box(3), K::pkFilledRectangle, {{200, 50}, {250, 120}});

    // A client without windows: the boards live without any view.
    BoardClient& late = join(2, Shown::Nowhere);
    // Three boards: the default board 1 plus the two created above.
    ASSERT_EQ(late.boards().Count(), 3);
    EXPECT_EQ(late.boards().currentIndex(), 3);
    EXPECT_EQ(idsOf(late.board(1)), idsOf(mod.board(1)));
    EXPECT_EQ(idsOf(late.board(3)), idsOf(mod.board(3)));
    EXPECT_EQ(late.board(3)->BoardTitle, "Plain");
    // At least four BoardLoading messages, since each loaded board reports progress and then done.
    EXPECT_GE(late.messageCount(protocol::WM::BoardLoading), 4);
    // The photo board came without its content; picking it fetches it.
    TBoardModel* photo = late.board(2);
    // The photo board is too large for the board list, so it arrives without content until it is
    // asked for.
    ASSERT_FALSE(photo->BoardLoaded());
    late.boards().ChooseBoard(2);
    ASSERT_TRUE(waitUntil([&] { return photo->BoardLoaded(); }, 20000));
    EXPECT_EQ(idsOf(photo), idsOf(mod.board(2)));
    EXPECT_EQ(photo->BackgroundImage().size(), QSize(1024, 768));
    EXPECT_EQ(late.boards().currentIndex(), 2);
}

TEST_F(BoardsEndToEnd, RemovingAllBoardsKeepsBoardOne) {
    BoardClient& mod = join(0, Shown::InWindow);
    BoardClient& ann = join(1);
    for (const char* title : {"Two", "Three"})
        mod.boards().SendNewBoard(QString::fromLatin1(title), 640, 480, whiteboard::kColorWhite, QImage(), 0, true);
    ASSERT_TRUE(waitUntil([&] { return ann.boards().Count() == 3 && mod.boards().currentIndex() == 3; }));
    EXPECT_EQ(ann.boards().currentIndex(), 3);
    // The board list shows each board as its title followed by its index in parentheses.
    EXPECT_EQ(mod.area()->boardList()->currentText(), "Three (3)");

    QTest::mouseClick(mod.area()->toolStrip()->commandButton(whiteboard::ui::TBoardCommand::RemoveAllBoards),
                      Qt::LeftButton);
    // The removal asks for confirmation first, and the test checks the start of that prompt's
    // text.
    EXPECT_TRUE(mod.client().prompt().boxTexts().join("").startsWith("You are about to delete multiple whiteboards"));
    for (BoardClient* c : {&mod, &ann})
        ASSERT_TRUE(waitUntil([&] { return c->boards().Count() == 1 && c->boards().currentIndex() == 1; }));
    EXPECT_EQ(mod.area()->boardList()->count(), 1);
    // The board that remains carries the default title "Whiteboard".
    EXPECT_EQ(mod.area()->boardList()->currentText(), "Whiteboard (1)");
}

TEST_F(BoardsEndToEnd, WithoutBoardPermissionTheServerRefusesAndNothingChanges) {
    BoardClient& mod = join(0);
    BoardClient& ann = join(1);
    TActivePaintBox* annBox = ann.box(1);
    ASSERT_TRUE(annBox->Readonly);
    paint(annBox, K::pkRectangle, {{10, 10}, {80, 80}});
    EXPECT_EQ(ann.board(1)->ObjectsCount(), 0) << "a read-only board takes no input";

    // A client that ignores its read-only board still changes nothing: the server answers 27.
    annBox->Readonly = false;
    paint(annBox, K::pkRectangle, {{10, 10}, {80, 80}});
    // The server's refusal shows up as exactly one status text on the sender.
    ASSERT_TRUE(waitUntil([&] { return ann.messageCount(protocol::WM::StatusText) == 1; }));
    // Anything relayed to the moderator would arrive before the answer to its own request.
    const int loads = mod.messageCount(protocol::WM::BoardLoading);
    mod.boards().RequestBoardState(1);
    // A board state answer brings two BoardLoading messages, progress and done. Waiting for both
    // puts any relayed rectangle before this check.
    ASSERT_TRUE(waitUntil([&] { return mod.messageCount(protocol::WM::BoardLoading) == loads + 2; }));
    EXPECT_EQ(mod.board(1)->ObjectsCount(), 0);

    // Given the permission, the same participant's strokes reach the room.
    mod.participants().setBoards(ann.id(), true);
    ASSERT_TRUE(waitUntil([&] { return ann.boards().mayWrite() && !annBox->Readonly; }));
    paint(annBox, K::pkPencil, {{30, 30}, {60, 40}, {90, 30}});
    ASSERT_TRUE(waitUntil([&] { return mod.board(1)->ObjectsCount() == 1; }));
    EXPECT_EQ(mod.board(1)->Objects().front()->UserId(), ann.id());
}

// The bytes of every message the collection sends, as the server received them.
TEST_F(BoardsEndToEnd, OutgoingMessagesByteForByte) {
    // The relay sits between client and server and keeps the bytes the client sends.
    RecordingRelay relay(m_server.port());
    BoardClient& mod = join(0, Shown::InPanel, relay.port());
    const std::int32_t id = mod.id();
    TBoardModel* board = mod.board(1);
    // The default board's local user is not the moderator, so the object ids below come from the
    // moderator's own id.
    ASSERT_NE(board->LocalUserId(), id) << "the default board is not the moderator's";
    paint(mod.box(1), K::pkRectangle, {{10, 20}, {110, 70}});
    whiteboard::TPaintObject* object = board->Objects().back().get();
    const int objectId = object->ObjectId();
    // The full stream, marked true, goes with a creation. The stream marked false goes with a
    // change, and the two can differ in length.
    const wire::Bytes created = object->toStream(true, -1);
    const wire::Bytes changed = object->toStream(false, -1);

    auto& b = mod.boards();
    // The expected frames start with the creation that paint already sent, followed by one frame
    // for each of these ten calls, in call order.
    b.SendObject(wire::ObjectRecord::Changed, object);
    b.SendReorder(1, objectId, -1, id);
    b.SendObject(wire::ObjectRecord::Deleted, object);
    b.SendPointer(1, 300, 200, true, 5);
    b.SendMarkup(1, 0);
    b.SendShowBoard(1);
    b.RequestBoardState(1);
    b.SendBoardSync();
    b.SendNewBoard(QStringLiteral("Maths"), 640, 480, 0x00FFEEDD, QImage(), 0, false);
    b.SendRemoveBoards(wire::kRemoveAllBoards, 1);

    // An object update starts with the sender id, the update type, board 1, the object id, one
    // zero byte and the stream length. A deletion, with type 2, has no stream.
    const auto record = [&](std::int32_t type, std::size_t streamBytes) {
        return concat(
            {le32(id), le32(type), le32(1), le32(objectId), {0}, le32(static_cast<std::int32_t>(streamBytes))});
    };
    // "Maths" as UTF-16LE plus a two-byte terminator: 5 × 2 + 2 = 12 bytes, which is the length
    // written before it.
    const wire::Bytes mathsTitle = {'M', 0, 'a', 0, 't', 0, 'h', 0, 's', 0, 0, 0};
    const std::vector<std::pair<Msg, wire::Bytes>> expected = {
        {Msg::PaintObjectUpdate, concat({record(0, created.size()), created})},
        {Msg::PaintObjectUpdate, concat({record(1, changed.size()), changed})},
        {Msg::ReorderObject, concat({le32(1), le32(objectId), le32(-1), le32(id)})},
        {Msg::PaintObjectUpdate, record(2, 0)},
        {Msg::BoardPointer, concat({le32(1), le32(300), le32(200), {1}, le32(5)})},
        {Msg::BoardMarkup, concat({le32(1), le32(0)})},
        {Msg::ShowBoard, le32(1)},
        {Msg::BoardState, le32(1)},
        {Msg::BoardSync, {}},
        {Msg::NewBoard, concat({le32(0),
                                le32(0),
                                le32(0),
                                le32(640),
                                le32(480),
                                {0xDD, 0xEE, 0xFF, 0},
                                {0},
                                le32(12),
                                mathsTitle,
                                le32(id),
                                {0}})},
        {Msg::RemoveBoards, concat({le32(-1), le32(1)})},
    };
    std::vector<SentFrame> sent;
    // Each poll parses all recorded bytes again, and polling stops once the RemoveBoards frame,
    // the last one sent, has been seen.
    ASSERT_TRUE(waitUntil([&] {
        sent = sentFrames(relay.clientBytes());
        return std::any_of(sent.begin(), sent.end(),
                           [](const SentFrame& f) { return f.header.command == code(Msg::RemoveBoards); });
    }));
    // Everything from the first drawn object on; room entry sent a board sync and a board state request before.
    auto first = std::find_if(sent.begin(), sent.end(),
                              [](const SentFrame& f) { return f.header.command == code(Msg::PaintObjectUpdate); });
    std::vector<SentFrame> boardFrames;
    // Only frames whose code the catalogue gives to the whiteboard are kept, so other traffic
    // mixed in does not shift the comparison.
    for (auto it = first; it != sent.end(); ++it) {
        const auto info = protocol::messageInfo(it->header.command);
        if (info && info->owner == protocol::Owner::Whiteboard)
            boardFrames.push_back(*it);
    }
    ASSERT_EQ(boardFrames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(protocol::messageDebugName(code(expected[i].first)));
        EXPECT_EQ(boardFrames[i].header.command, code(expected[i].first));
        EXPECT_EQ(boardFrames[i].header.userId, id);
        EXPECT_EQ(boardFrames[i].header.room, 1001);
        // The header length has to equal the expected payload's size in bytes.
        EXPECT_EQ(boardFrames[i].header.length, static_cast<std::int32_t>(expected[i].second.size()));
        EXPECT_EQ(boardFrames[i].payload, expected[i].second);
    }
}

// Ctrl+Z and Ctrl+Y in the whiteboard window walk back and forth through the own add, move and delete; the other board
// follows every step, and someone else's object is never undone.
TEST_F(BoardsEndToEnd, UndoAndRedoOfTheOwnActionsReachTheRoom) {
    BoardClient& mod = join(0, Shown::InWindow);
    BoardClient& ann = join(1);
    whiteboard::ui::TfrmXBoard* area = mod.area();
    area->show();
    area->activateWindow();
    // The window has to be active for the Ctrl+Z and Ctrl+Y shortcuts to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(area));
    EXPECT_FALSE(area->undoAction()->isEnabled());
    TBoardModel* mine = mod.board(1);
    TBoardModel* theirs = ann.board(1);
    // Someone else's object (as if just received): it stays whatever the undo does.
    deliver(mod.tdm(), code(Msg::PaintObjectUpdate),
            objectUpdate(0, 1, 99, 1, objectStream(K::pkRectangle, TRect{400, 400, 450, 450})));
    ASSERT_EQ(mine->ObjectsCount(), 1);

    useTool(mod, TBoardTool::Pencil);
    TActivePaintBox* myBox = mod.box(1);
    drag(myBox, {{100, 100}, {120, 110}, {150, 140}, {200, 150}});
    // The stroke is drawn after the received object, so it is the last one in the list.
    const auto drawnIds = idsOf(mine).back();
    auto pointsOf = [](TBoardModel* b, std::pair<int, int> ids) {
        const whiteboard::TPaintObject* o = b->FindObject(ids.first, ids.second);
        // A missing object gives an empty vector, which is how "gone" is written in the steps
        // below.
        return o ? o->Points() : std::vector<QPoint>{};
    };
    const auto drawnAt = pointsOf(mine, drawnIds);
    useTool(mod, TBoardTool::Browse);
    drag(myBox, {{150, 125}, {170, 145}});
    const auto movedTo = pointsOf(mine, drawnIds);
    ASSERT_NE(movedTo, drawnAt);
    QTest::keyClick(myBox, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return theirs->ObjectsCount() == 0; }));
    ASSERT_TRUE(area->undoAction()->isEnabled());
    EXPECT_FALSE(area->redoAction()->isEnabled());
    // Focus on the box so that the key clicks go to it.
    myBox->setFocus();

    // Each line: the key, then what both boards hold of the own object (empty: gone).
    struct Case {
        Qt::Key key;
        std::vector<QPoint> points;
    };
    // The history is add, move, delete. Z undoes the delete, then the move, then the add. The
    // fourth Z finds nothing of the own left to undo and leaves the other user's object alone. Y
    // then redoes add, move and delete, and a last Z undoes the delete again.
    const Case steps[] = {{Qt::Key_Z, movedTo}, {Qt::Key_Z, drawnAt}, {Qt::Key_Z, {}}, {Qt::Key_Z, {}},
                          {Qt::Key_Y, drawnAt}, {Qt::Key_Y, movedTo}, {Qt::Key_Y, {}}, {Qt::Key_Z, movedTo}};
    for (const Case& c : steps) {
        QTest::keyClick(myBox, c.key, Qt::ControlModifier);
        // The streamed number is the step's position in the array, found from the pointer
        // difference.
        EXPECT_EQ(pointsOf(mine, drawnIds), c.points) << int(&c - steps);
        EXPECT_TRUE(waitUntil([&] { return pointsOf(theirs, drawnIds) == c.points; })) << int(&c - steps);
    }
    EXPECT_NE(mine->FindObject(99, 1), nullptr);
    // After the last undo the deletion can be redone, so redo stays enabled.
    EXPECT_TRUE(area->redoAction()->isEnabled());
    EXPECT_TRUE(area->objectMenu()->actions().contains(area->undoAction()));
}
