/*
 * Builds board payloads in the byte layout of the room's records, hands them to a client's
 * dispatcher, and sets up a test client whose boards are shown in a panel, in the whiteboard
 * window or nowhere. The builders chain: objectStream yields an object's stream, objectUpdate
 * wraps a stream in an object record, and boardState writes a header followed by one objectUpdate
 * per object. BoardClient registers the participants subsystem first, then gets its board
 * collection in a way that depends on where the boards are shown.
 */
#include "BoardTestKit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace boardtest {

wire::Bytes objectStream(TPaintObjectKind kind, TRect rect, std::vector<QPoint> points) {
    // A detached object: an empty point list makes it a shape holding the rectangle, and any
    // points make it a stroke whose rectangle argument is ignored.
    whiteboard::TPaintObject o(nullptr, 1, 1);
    o.SetKind(kind);
    if (points.empty())
        o.SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    else
        o.SetPoints(std::move(points));
    return o.toStream(true, -1);
}

wire::Bytes objectUpdate(int updateType, int board, int userId, int objectId, const wire::Bytes& stream) {
    wire::ObjectRecord r;
    r.setUserId(userId);
    r.setUpdateType(updateType);
    r.setBoardIndex(board);
    r.setObjectId(objectId);
    wire::ByteWriter w;
    wire::writeBoardObject(w, r, stream);
    return w.take();
}

wire::Bytes boardState(const TestBoard& board) {
    wire::BoardStateHead h;
    h.index = board.index;
    h.deferred = board.deferred;
    h.title = board.title.toStdString();
    h.creatorId = 3;
    h.width = board.size.width();
    h.height = board.size.height();
    h.backColor = whiteboard::kColorWhite;
    h.markupVisible = board.markupVisible;
    // objectCount always holds the vector's size, but object entries follow only for a board that
    // is not deferred, each written as an update of type 0.
    h.objectCount = static_cast<std::int32_t>(board.objects.size());
    wire::ByteWriter w;
    h.write(w);
    if (!board.deferred) {
        for (const TestObject& o : board.objects) {
            const wire::Bytes entry = objectUpdate(0, board.index, o.userId, o.objectId, o.stream);
            w.bytes(entry);
        }
    }
    return w.take();
}

wire::Bytes newBoard(int index, const QString& title, QSize size, int creatorId, bool markupVisible) {
    wire::NewBoardRecord r;
    r.index = index;
    r.width = size.width();
    r.height = size.height();
    r.backColor = whiteboard::kColorWhite;
    r.markupVisible = markupVisible;
    r.setTitle(title.toStdString());
    r.creatorId = creatorId;
    wire::ByteWriter w;
    r.write(w);
    return w.take();
}

wire::Bytes i32(int v) {
    wire::ByteWriter w;
    w.i32(v);
    return w.take();
}

void deliver(protocol::TDM& tdm, std::uint16_t code, const wire::Bytes& payload, std::uint16_t status) {
    testing_support::deliverFrame(tdm, code, 3, payload, status);
}

void drag(QWidget* widget, const std::vector<QPoint>& points) {
    // points must hold at least one entry because front() and back() are read; every point, the
    // first included, gets a move, so {a, b} yields press, two moves, release.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, points.front());
    for (const QPoint& p : points) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), widget->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, points.back());
}

// Nowhere leaves m_boxes null, so box() returns nullptr; InWindow takes both the collection and
// the boxes from the window; InPanel hands the boxes' ownership to the collection and keeps only a
// raw pointer.
BoardClient::BoardClient(const QString& argument, Shown shown) : m_client(argument) {
    m_participants = &tdm().addSubsystem<session::TParticipants>(tdm());
    if (shown == Shown::Nowhere) {
        m_boards = &tdm().addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm());
        return;
    }
    if (shown == Shown::InWindow) {
        m_area.reset(whiteboard::ui::addBoardWindow(tdm()));
        m_area->resize(1200, 900);
        m_area->show();
        m_boards = m_area->collection();
        m_boxes = m_area->boxes();
        return;
    }
    m_panel = std::make_unique<QWidget>();
    m_panel->resize(1100, 800);
    m_panel->show();
    auto boxes = std::make_unique<whiteboard::ui::TWhiteBoardBoxes>(m_panel.get());
    m_boxes = boxes.get();
    m_boards = &tdm().addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm(), std::move(boxes));
}

void BoardClient::setPermission(bool mayWrite) {
    // The flag is set before the hook fires, so the hook's listeners already see the new value.
    tdm().ownPermissions().mayWriteBoards = mayWrite;
    tdm().hooks().boardPermissionChanged();
}

int BoardClient::messageCount(protocol::WM message) const {
    const auto& all = m_client.messages();
    return static_cast<int>(std::count(all.begin(), all.end(), message));
}

} // namespace boardtest
