// The board codes as they arrive, live or from a recording. A payload too short for its code throws a WireError
// from its reader; the dispatcher then drops the frame, and the boards stay as they were before the failing step.

#include "protocol/MessageCatalogue.h"
#include "whiteboard/JpegCodec.h"
#include "whiteboard/PictureLimits.h"
#include "whiteboard/WhiteBoards.h"
#include "wire/BoardRecords.h"

#include <QCoreApplication>

namespace whiteboard {

using protocol::code;
using protocol::Msg;
using protocol::WM;

namespace {

template <class TRecord>
TRecord readRecord(const protocol::Message& m) {
    auto r = m.payload();
    TRecord record;
    record.read(r);
    return record;
}

// A board shown in a paint box takes buffers of its size: a size no picture of ours may have
// is refused, so that a hostile record cannot make each client allocate gigabytes.
bool sizeAllowed(const TBoardInfo& info) {
    return !info.picture.isNull() || pictureSizeAllowed(info.width, info.height);
}

} // namespace

void TXAuloraWhiteBoards::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    auto bind = [this](void (TXAuloraWhiteBoards::*handler)(const protocol::Message&)) {
        return [this, handler](const protocol::Message& m) { (this->*handler)(m); };
    };
    d.registerHandler(code(Msg::BoardPointer), bind(&TXAuloraWhiteBoards::onPointer));
    d.registerHandler(code(Msg::msgBoardList), bind(&TXAuloraWhiteBoards::onBoardList));
    d.registerHandler(code(Msg::BoardMarkup), bind(&TXAuloraWhiteBoards::onMarkup));
    d.registerHandler(code(Msg::BoardSync), bind(&TXAuloraWhiteBoards::onShowBoard));
    d.registerHandler(code(Msg::ShowBoard), bind(&TXAuloraWhiteBoards::onShowBoard));
    d.registerHandler(code(Msg::NewBoard), bind(&TXAuloraWhiteBoards::onNewBoard));
    d.registerHandler(code(Msg::RemoveBoards), bind(&TXAuloraWhiteBoards::onRemoveBoards));
    d.registerHandler(code(Msg::PaintObjectUpdate), bind(&TXAuloraWhiteBoards::onPaintObject));
    d.registerHandler(code(Msg::BoardState), bind(&TXAuloraWhiteBoards::onBoardState));
    d.registerHandler(code(Msg::ReorderObject), bind(&TXAuloraWhiteBoards::onReorder));
}

// The server answers a change it refuses (no board permission, a full board) with the same code, the status and
// no payload. The change is then only on this client's board: say so rather than drop it without a word.
bool TXAuloraWhiteBoards::refused(const protocol::Message& m) {
    if (m.header.status == 0)
        return false;
    m_tdm.post(WM::StatusText, 0, m.header.status);
    return true;
}

void TXAuloraWhiteBoards::onPointer(const protocol::Message& m) {
    const auto p = readRecord<wire::BoardPointerRecord>(m);
    // The show flag is always 1 on the wire and not consulted; the pointer shows only over the board shown.
    if (m_view && m_current && m_current->Index() == p.boardIndex())
        m_view->showPointer(*m_current, p.x(), p.y(), p.pointerIndex());
}

// A run of board states; one that cannot be read completely ends the run, and those before it stay applied.
void TXAuloraWhiteBoards::onBoardList(const protocol::Message& m) {
    auto r = m.payload();
    while (!r.atEnd()) {
        wire::BoardState state;
        try {
            state = wire::BoardState::read(r);
        } catch (const wire::WireError&) {
            return;
        }
        applyBoardState(state);
    }
}

void TXAuloraWhiteBoards::onMarkup(const protocol::Message& m) {
    if (refused(m))
        return;
    const auto rec = readRecord<wire::BoardMarkupRecord>(m);
    TBoardModel* board = FindByIndex(rec.boardIndex());
    if (!board)
        return;
    switch (rec.state()) {
    case wire::BoardMarkupRecord::Hidden:
    case wire::BoardMarkupRecord::Shown:
        board->SetMarkupVisible(receivedMarkup(rec.state() == wire::BoardMarkupRecord::Shown));
        break;
    case wire::BoardMarkupRecord::Erased:
        board->ClearMarkup(false);
        break;
    default:
        break;
    }
}

// 81 (the answer to the sync request) and 82 carry the board the room shows.
void TXAuloraWhiteBoards::onShowBoard(const protocol::Message& m) {
    auto r = m.payload();
    m_activeBoard = r.i32();
    ShowBoardByIndex(m_activeBoard);
}

void TXAuloraWhiteBoards::onNewBoard(const protocol::Message& m) {
    // Only the wait window this client showed for its own request; another's new board must not close the
    // room-entry progress.
    if (m_waitingForNewBoard) {
        m_waitingForNewBoard = false;
        m_tdm.prompt().hideProgress();
    }
    if (m.header.status != 0) {
        m_tdm.prompt().captionedBox(
            QCoreApplication::translate("Messages", "Server"),
            QCoreApplication::translate(
                "Messages", "Unable to create a new whiteboard. Please remove some boards first and then try again."),
            protocol::BoxKind::Warning, protocol::OK);
        return;
    }
    auto r = m.payload();
    const auto rec = wire::NewBoardRecord::read(r);
    TBoardInfo info;
    info.index = rec.index;
    info.presentationId = static_cast<quint32>(rec.presentationId);
    info.slideNo = rec.slideNo;
    info.creatorId = rec.creatorId;
    info.width = rec.width;
    info.height = rec.height;
    info.backColor = rec.backColor;
    info.markupVisible = rec.markupVisible;
    info.title = QString::fromStdString(rec.titleUtf8());
    if (info.title.isEmpty())
        info.title = QCoreApplication::translate("Messages", "Whiteboard");
    if (rec.hasPicture)
        info.picture = decodeJpeg(rec.picture);
    if (!addBoard(info, true, true))
        return;
    m_activeBoard = rec.index;
    // The creator's participant list marks who has received the new board.
    if (rec.creatorId != 0 && maySend())
        m_tdm.sendI32(code(Msg::msgAcknowledge), rec.creatorId);
}

void TXAuloraWhiteBoards::onRemoveBoards(const protocol::Message& m) {
    if (refused(m))
        return;
    const auto rec = readRecord<wire::RemoveBoardsRecord>(m);
    m_activeBoard = rec.boardToShow();
    ShowBoardByIndex(m_activeBoard);
    if (rec.boardToRemove() != wire::kRemoveAllBoards) {
        RemoveByIndex(rec.boardToRemove());
        return;
    }
    // Board 1 stays wherever it stands in the list.
    const auto boards = m_boards;
    for (const auto& board : boards) {
        if (board->Index() != rec.boardToShow())
            Remove(board.get());
    }
}

void TXAuloraWhiteBoards::onPaintObject(const protocol::Message& m) {
    if (refused(m))
        return;
    auto r = m.payload();
    const auto u = wire::PaintObjectUpdate::read(r);
    const auto& rec = u.record;
    TBoardModel* board = FindByIndex(rec.boardIndex());
    if (!board)
        return;
    switch (rec.updateType()) {
    case wire::ObjectRecord::New:
    case wire::ObjectRecord::Changed:
        board->ApplyObject(u.stream, rec.userId(), rec.objectId(), true);
        break;
    case wire::ObjectRecord::Deleted:
        board->DeleteObject(rec.userId(), rec.objectId());
        break;
    default:
        break;
    }
}

void TXAuloraWhiteBoards::onBoardState(const protocol::Message& m) {
    auto r = m.payload();
    applyBoardState(wire::BoardState::read(r));
}

void TXAuloraWhiteBoards::applyBoardState(const wire::BoardState& state) {
    const auto& h = state.head;
    TBoardInfo info;
    info.index = h.index;
    info.presentationId = static_cast<quint32>(h.presentationId);
    info.slideNo = h.slideNo;
    info.creatorId = h.creatorId;
    info.width = h.width;
    info.height = h.height;
    info.backColor = h.backColor;
    info.markupVisible = h.markupVisible;
    info.title = QString::fromStdString(h.title);
    if (h.hasPicture && !h.deferred)
        info.picture = decodeJpeg(h.picture);
    if (!addBoard(info, !h.deferred, false) || h.deferred)
        return;
    m_tdm.post(WM::BoardLoading, h.index, static_cast<qintptr>(state.objects.size()));
    TBoardModel* board = FindByIndex(h.index);
    for (const auto& o : state.objects) {
        if (!o.stream.empty())
            board->ApplyObject(o.stream, o.record.userId(), o.record.objectId(), false);
    }
    board->Refresh();
    m_tdm.post(WM::BoardLoading, h.index, 0);
}

bool TXAuloraWhiteBoards::addBoard(TBoardInfo info, bool loaded, bool makeCurrent) {
    if (!sizeAllowed(info) || (!FindByIndex(info.index) && Count() >= kMaxBoards))
        return false;
    info.markupVisible = receivedMarkup(info.markupVisible);
    info.useSmoothing = !m_tdm.settings().SmoothingDisabled;
    AddOrGetBoard(info, loaded, makeCurrent);
    return true;
}

void TXAuloraWhiteBoards::onReorder(const protocol::Message& m) {
    if (refused(m))
        return;
    const auto rec = readRecord<wire::ReorderObjectRecord>(m);
    if (TBoardModel* board = FindByIndex(rec.boardIndex()))
        board->MoveObject(rec.objectId(), rec.moveTo(), false, rec.userId());
}

} // namespace whiteboard
