// What playback needs of the boards: saving them as they stand and putting them back (instant seeking), and the
// texts a search of a recording finds in the board codes (board titles and text objects).
//
// A saved state shares every object and background that did not change since the previous one, so a long
// recording's many saved states cost little more than one.

#include "protocol/MessageCatalogue.h"
#include "whiteboard/ObjectStream.h"
#include "whiteboard/WhiteBoards.h"
#include "wire/BoardRecords.h"

#include <QPointer>

#include <map>

namespace whiteboard {

using protocol::code;
using protocol::Msg;
using protocol::SearchText;

// A board as one saved state holds it. Entries are never changed after saving, so a later save can
// reuse the same object pointers.
struct TSavedBoard {
    TBoardInfo info; ///< picture: the background
    // Compared with the previous save to reuse its picture, and with the board's own revision on
    // restore to skip setting the picture again.
    quint64 backgroundRevision = 0;
    bool loaded = false;
    int counter = 0;
    std::vector<std::shared_ptr<const TPaintObjectData>> objects;
};

// current is a board index (not a vector position), found with FindByIndex on restore; active is
// m_activeBoard as it was when saved.
struct TSavedBoards {
    std::vector<TSavedBoard> boards;
    int current = 0;
    int active = 0;
};

namespace {

using TObjectKey = std::pair<int, int>;

// Linear scan by board index; a null set (no earlier save) or an unknown index gives null.
const TSavedBoard* findSaved(const TSavedBoards* saved, int index) {
    if (!saved)
        return nullptr;
    for (const auto& b : saved->boards)
        if (b.info.index == index)
            return &b;
    return nullptr;
}

// Objects are matched by (UserId, ObjectId) and reuse previous's pointer only when sameObject
// finds them equal. Example: previous holds (1,5) and (1,6); the board still has (1,5) as it was
// and (1,6) moved, so (1,5) shares the old pointer and (1,6) gets a fresh copy. Objects added
// since previous find no key and are copied.
TSavedBoard saveBoard(const TBoardModel& board, const TSavedBoard* previous) {
    TSavedBoard saved;
    TBoardInfo& info = saved.info;
    info.index = board.Index();
    info.presentationId = board.PresentationID;
    info.slideNo = board.SlideNo;
    info.creatorId = board.LocalUserId();
    info.width = board.DesignSize().width();
    info.height = board.DesignSize().height();
    info.backColor = board.BackColor();
    info.markupVisible = board.MarkupVisible();
    info.title = board.BoardTitle;
    info.useSmoothing = board.UseSmoothing();
    info.enablePencilWidth = board.EnablePencilWidth();
    saved.backgroundRevision = board.BackgroundRevision();
    const bool sameBackground = previous && previous->backgroundRevision == saved.backgroundRevision;
    info.picture = sameBackground ? previous->info.picture : board.BackgroundPicture();
    saved.loaded = board.BoardLoaded();
    saved.counter = board.ObjectCounter();
    // Pointers into previous->objects, valid while previous lives; for a duplicate key emplace
    // keeps the first.
    std::map<TObjectKey, const std::shared_ptr<const TPaintObjectData>*> before;
    if (previous)
        for (const auto& o : previous->objects)
            before.emplace(TObjectKey{o->UserId, o->ObjectId}, &o);
    saved.objects.reserve(board.Objects().size());
    for (const auto& object : board.Objects()) {
        const auto it = before.find({object->UserId(), object->ObjectId()});
        if (it != before.end() && sameObject(**it->second, object->data()))
            saved.objects.push_back(*it->second);
        else
            saved.objects.push_back(std::make_shared<const TPaintObjectData>(object->data()));
    }
    return saved;
}

// Compares position by position, so the same objects in another order count as different and force
// a rebuild.
bool sameObjects(const TBoardModel& board, const TSavedBoard& saved) {
    const auto& objects = board.Objects();
    if (objects.size() != saved.objects.size())
        return false;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!sameObject(objects[i]->data(), *saved.objects[i]))
            return false;
    return true;
}

// Settings are always written; the picture and the objects only when they differ, so a seek to a
// nearly equal state neither reloads the picture nor rebuilds the objects.
void restoreBoard(TBoardModel& board, const TSavedBoard& saved) {
    board.BoardTitle = saved.info.title;
    board.SetBackColor(saved.info.backColor);
    board.SetMarkupVisible(saved.info.markupVisible);
    board.SetBoardLoaded(saved.loaded);
    if (board.BackgroundRevision() != saved.backgroundRevision)
        board.SetBackgroundImage(saved.info.picture);
    // Any difference replaces the whole list: clear, replay every saved object in saved order,
    // then one Refresh.
    if (!sameObjects(board, saved)) {
        board.ClearMarkup(false);
        for (const auto& o : saved.objects)
            board.RestoreObject(*o);
        board.Refresh();
    }
    // Set last, so the board ends with the saved counter whatever RestoreObject may have done to
    // it.
    board.SetObjectCounter(saved.counter);
}

// Board titles and text objects of a board state (159, and each of the run in 79).
void boardStateTexts(std::span<const std::uint8_t> payload, std::vector<SearchText>& out) {
    // Reads states until the payload is used up; each adds its title, even an empty one, then its
    // objects' texts.
    wire::ByteReader r(payload);
    while (!r.atEnd()) {
        const wire::BoardState state = wire::BoardState::read(r);
        out.push_back({SearchText::Kind::BoardTitle, QString::fromStdString(state.head.title)});
        for (const auto& o : state.objects)
            if (auto text = ObjectStream::textOf(o.stream))
                out.push_back({SearchText::Kind::BoardText, *text});
    }
}

} // namespace

// The callbacks hold a QPointer: once this object is gone, saving yields an empty std::any and
// restoring does nothing.
void TXAuloraWhiteBoards::registerPlaybackSupport() {
    QPointer<TXAuloraWhiteBoards> self(this);
    m_tdm.addStateKeeper({[self] { return self ? self->saveState() : std::any(); },
                          [self](const std::any& saved) {
                              if (self)
                                  self->restoreState(saved);
                          }});
    m_tdm.addSearchTextReader(code(Msg::NewBoard), [](const wire::MessageHeader&, auto payload, auto& out) {
        wire::ByteReader r(payload);
        out.push_back(
            {SearchText::Kind::BoardTitle, QString::fromStdString(wire::NewBoardRecord::read(r).titleUtf8())});
    });
    m_tdm.addSearchTextReader(code(Msg::PaintObjectUpdate), [](const wire::MessageHeader&, auto payload, auto& out) {
        wire::ByteReader r(payload);
        const auto update = wire::PaintObjectUpdate::read(r);
        // Deleted updates add nothing, so a removed object's text is not indexed.
        if (update.record.updateType() != wire::ObjectRecord::Deleted)
            if (auto text = ObjectStream::textOf(update.stream))
                out.push_back({SearchText::Kind::BoardText, *text});
    });
    for (const Msg m : {Msg::msgBoardList, Msg::BoardState})
        m_tdm.addSearchTextReader(
            code(m), [](const wire::MessageHeader&, auto payload, auto& out) { boardStateTexts(payload, out); });
}

// Each board is saved against its entry in the last save, found by index, so unchanged data is
// shared; this save then becomes the one the next call compares against.
std::any TXAuloraWhiteBoards::saveState() {
    auto saved = std::make_shared<TSavedBoards>();
    saved->boards.reserve(m_boards.size());
    for (const auto& board : m_boards)
        saved->boards.push_back(saveBoard(*board, findSaved(m_lastSaved.get(), board->Index())));
    saved->current = currentIndex();
    saved->active = m_activeBoard;
    m_lastSaved = saved;
    // The exact type restoreState's any_cast asks for; any other type stored here would make
    // restoring silently do nothing.
    return std::shared_ptr<const TSavedBoards>(saved);
}

void TXAuloraWhiteBoards::restoreState(const std::any& state) {
    const auto* saved = std::any_cast<std::shared_ptr<const TSavedBoards>>(&state);
    if (!saved || !*saved)
        return;
    const TSavedBoards& boards = **saved;
    // Boards the saved state does not have go; the others stay (and keep their views) and take its content.
    std::vector<TBoardModel*> gone;
    // Collected first so that Remove is not called while m_boards is being iterated.
    for (const auto& board : m_boards)
        if (!findSaved(&boards, board->Index()))
            gone.push_back(board.get());
    for (TBoardModel* board : gone)
        Remove(board);
    for (const TSavedBoard& b : boards.boards) {
        if (!FindByIndex(b.info.index))
            AddOrGetBoard(b.info, b.loaded, false);
        restoreBoard(*FindByIndex(b.info.index), b);
    }
    SetCurrent(FindByIndex(boards.current));
    m_activeBoard = boards.active;
}

} // namespace whiteboard
