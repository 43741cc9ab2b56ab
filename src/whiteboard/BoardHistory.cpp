/*
 * Keeps per-board undo and redo stacks of object steps, each holding the object's stream before
 * and after. It also keeps the last stream known for each object, keyed by board, user and object
 * id. added, changed and deleting record steps and empty that board's redo stack. takeUndo and
 * takeRedo hand a step out, and done puts it on the opposite stack once replayed.
 */
#include "whiteboard/BoardHistory.h"

namespace whiteboard {

void TBoardHistory::added(int board, int userId, int objectId, wire::Bytes stream) {
    m_known[{board, userId, objectId}] = stream;
    record({Kind::Added, board, userId, objectId, {}, std::move(stream)});
}

void TBoardHistory::changed(int board, int userId, int objectId, wire::Bytes stream) {
    const auto it = m_known.find({board, userId, objectId});
    // An object first seen in a change has no known earlier state, so it is only remembered and no
    // step is recorded.
    if (it == m_known.end()) {
        m_known[{board, userId, objectId}] = std::move(stream);
        return;
    }
    // An identical stream would only add an undo step that changes nothing.
    if (it->second == stream)
        return;
    Step step{Kind::Changed, board, userId, objectId, std::move(it->second), stream};
    it->second = std::move(stream);
    record(std::move(step));
}

void TBoardHistory::deleting(int board, int userId, int objectId, wire::Bytes stream) {
    m_known.erase({board, userId, objectId});
    record({Kind::Deleted, board, userId, objectId, std::move(stream), {}});
}

void TBoardHistory::record(Step step) {
    Stacks& s = m_boards[step.board];
    s.redo.clear();
    s.undo.push_back(std::move(step));
    // Only the newest kMaxSteps undo steps are kept.
    if (s.undo.size() > kMaxSteps)
        s.undo.pop_front();
}

std::optional<TBoardHistory::Step> TBoardHistory::takeUndo(int board) {
    return take(board, true);
}

std::optional<TBoardHistory::Step> TBoardHistory::takeRedo(int board) {
    return take(board, false);
}

std::optional<TBoardHistory::Step> TBoardHistory::take(int board, bool undo) {
    const auto it = m_boards.find(board);
    if (it == m_boards.end())
        return std::nullopt;
    std::deque<Step>& stack = undo ? it->second.undo : it->second.redo;
    if (stack.empty())
        return std::nullopt;
    Step step = std::move(stack.back());
    stack.pop_back();
    return step;
}

void TBoardHistory::done(Step step, bool undone) {
    know(step, undone);
    Stacks& s = m_boards[step.board];
    (undone ? s.redo : s.undo).push_back(std::move(step));
}

// After a replay the object is in the state the step went back (or forward) to.
void TBoardHistory::know(const Step& step, bool undone) {
    const Key key{step.board, step.userId, step.objectId};
    const wire::Bytes& now = undone ? step.before : step.after;
    // An empty side means the object did not exist in that state, as before an add or after a
    // delete, so it is forgotten.
    if (now.empty())
        m_known.erase(key);
    else
        m_known[key] = now;
}

bool TBoardHistory::canUndo(int board) const {
    const auto it = m_boards.find(board);
    return it != m_boards.end() && !it->second.undo.empty();
}

bool TBoardHistory::canRedo(int board) const {
    const auto it = m_boards.find(board);
    return it != m_boards.end() && !it->second.redo.empty();
}

void TBoardHistory::forgetBoard(int board) {
    m_boards.erase(board);
    // Every known stream of that board is dropped along with its stacks.
    std::erase_if(m_known, [board](const auto& entry) { return std::get<0>(entry.first) == board; });
}

void TBoardHistory::clear() {
    m_boards.clear();
    m_known.clear();
}

} // namespace whiteboard
