// Undo and redo of the own board actions: a step is replayed on the board shown and sent as any edit.

#include "whiteboard/WhiteBoards.h"

#include "wire/BoardRecords.h"

namespace whiteboard {

bool TXAuloraWhiteBoards::Undo() {
    return replay(true);
}

bool TXAuloraWhiteBoards::Redo() {
    return replay(false);
}

bool TXAuloraWhiteBoards::CanUndo() const {
    return m_current && mayWrite() && m_history.canUndo(m_current->Index());
}

bool TXAuloraWhiteBoards::CanRedo() const {
    return m_current && mayWrite() && m_history.canRedo(m_current->Index());
}

wire::Bytes TXAuloraWhiteBoards::streamOf(const TPaintObject& object, bool withPicture) const {
    return object.toStream(withPicture, m_tdm.settings().ImageObjectCompression);
}

bool TXAuloraWhiteBoards::replay(bool undo) {
    if (!m_current || !mayWrite() || !m_tdm.connected())
        return false;
    const int index = m_current->Index();
    bool replayed = false;
    // A step whose object someone else removed (or brought back) meanwhile no longer applies: the next one is tried.
    while (!replayed) {
        auto step = undo ? m_history.takeUndo(index) : m_history.takeRedo(index);
        if (!step)
            break;
        m_replaying = true;
        replayed = replayStep(*m_current, *step, undo);
        m_replaying = false;
        if (replayed)
            m_history.done(std::move(*step), undo);
    }
    emit historyChanged();
    return replayed;
}

// Going back from an addition or forward to a deletion removes the object; the other way round brings it back
// with its ids; a change sets the object to the state on the side the replay goes to.
bool TXAuloraWhiteBoards::replayStep(TBoardModel& board, const TBoardHistory::Step& step, bool undo) {
    using Kind = TBoardHistory::Kind;
    TPaintObject* object = board.FindObject(step.userId, step.objectId);
    const bool remove = (step.kind == Kind::Added) == undo && step.kind != Kind::Changed;
    if (remove) {
        if (!object)
            return false;
        board.RemoveObject(object, true);
        return true;
    }
    const wire::Bytes& target = undo ? step.before : step.after;
    const bool bringBack = step.kind != Kind::Changed;
    if ((object != nullptr) == bringBack || !board.ApplyObject(target, step.userId, step.objectId, true))
        return false;
    object = board.FindObject(step.userId, step.objectId);
    SendObject(bringBack ? wire::ObjectRecord::New : wire::ObjectRecord::Changed, object);
    return true;
}

} // namespace whiteboard
