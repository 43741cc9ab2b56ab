#pragma once
// Board payloads built the way the room server sends them, frames handed to a client's real dispatcher, and a
// client core with the board collection (end to end with a join link, offline with "" or a recording's path),
// its boards shown in paint boxes, in the program's whiteboard window, or nowhere.

#include "session/Participants.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "whiteboard/ui/XBoardWindow.h"
#include "wire/BoardRecords.h"

#include <memory>
#include <vector>

namespace boardtest {

using whiteboard::TBoardModel;
using whiteboard::TPaintObjectKind;
using whiteboard::TRect;
using whiteboard::ui::TActivePaintBox;

/// A fresh object's stream: a shape with a rectangle, or a stroke through points (board units).
wire::Bytes objectStream(TPaintObjectKind kind, TRect rect, std::vector<QPoint> points = {});
/// Code 158's payload.
wire::Bytes objectUpdate(int updateType, int board, int userId, int objectId, const wire::Bytes& stream);

struct TestObject {
    int userId;
    int objectId;
    wire::Bytes stream;
};

struct TestBoard {
    int index = 1;
    QString title = QStringLiteral("Whiteboard");
    std::vector<TestObject> objects;
    bool deferred = false;
    QSize size{1024, 768};
    bool markupVisible = true;
};
/// One board record of codes 159 and 79.
wire::Bytes boardState(const TestBoard& board);
/// Code 156 as the server sends it to everybody.
wire::Bytes newBoard(int index, const QString& title, QSize size, int creatorId, bool markupVisible = true);
wire::Bytes i32(int v);
template <class TRecord>
wire::Bytes fixed(const TRecord& record) {
    return wire::Bytes(record.raw().begin(), record.raw().end());
}

/// Hands a frame to the client's dispatcher, as the reader thread would.
void deliver(protocol::TDM& tdm, std::uint16_t code, const wire::Bytes& payload, std::uint16_t status = 0);

/// Presses at the first point, moves through the others with the left button held, releases at the last
/// (widget pixels).
void drag(QWidget* widget, const std::vector<QPoint>& points);

/// Where a test client shows its boards: paint boxes on a bare panel, the program's whiteboard window, or no view at
/// all (a client without windows).
enum class Shown { InPanel, InWindow, Nowhere };

class BoardClient {
public:
    explicit BoardClient(const QString& argument, Shown shown = Shown::InPanel);

    testing_support::SessionClient& client() { return m_client; }
    protocol::TDM& tdm() { return m_client.tdm(); }
    session::TParticipants& participants() { return *m_participants; }
    whiteboard::TXAuloraWhiteBoards& boards() { return *m_boards; }
    /// The paint boxes; only when the boards are shown.
    whiteboard::ui::TWhiteBoardBoxes& boxes() { return *m_boxes; }
    whiteboard::ui::TfrmXBoard* area() { return m_area.get(); }
    TBoardModel* board(int index) { return m_boards->FindByIndex(index); }
    TActivePaintBox* box(int index) { return m_boxes ? m_boxes->FindByIndex(index) : nullptr; }
    std::int32_t id() { return tdm().ownUserId(); }
    /// Board permission as a moderator's 42 or 44 would set it.
    void setPermission(bool mayWrite);
    int messageCount(protocol::WM message) const;

private:
    testing_support::SessionClient m_client;
    session::TParticipants* m_participants = nullptr;
    whiteboard::TXAuloraWhiteBoards* m_boards = nullptr;
    whiteboard::ui::TWhiteBoardBoxes* m_boxes = nullptr;
    std::unique_ptr<QWidget> m_panel;
    std::unique_ptr<whiteboard::ui::TfrmXBoard> m_area;
};

} // namespace boardtest
