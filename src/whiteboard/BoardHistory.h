#pragma once
// TBoardHistory: the own last actions on each board (an object added, changed or deleted), so that they can be
// undone and redone. Each step keeps the object's stream before and after the action; the board collection
// replays a step by applying one of them and sending the ordinary board message, so the room sees an undo as any
// other edit. Only objects that carry the own user id are recorded: nobody undoes someone else's work.
//
// Main thread only, as the board collection that owns it.

#include "wire/Bytes.h"

#include <deque>
#include <map>
#include <optional>
#include <tuple>

namespace whiteboard {

class TBoardHistory {
public:
    /// Steps kept per board; older ones are forgotten.
    static constexpr std::size_t kMaxSteps = 100;

    enum class Kind { Added, Changed, Deleted };
    struct Step {
        Kind kind = Kind::Added;
        int board = 0;
        int userId = 0;
        int objectId = 0;
        /// The object's stream before the action (empty for an added object) and after it (empty for a deleted
        /// one). Streams of added and deleted objects carry their picture, so a picture comes back whole.
        wire::Bytes before;
        wire::Bytes after;
    };

    /// An own object was added; `stream` carries its picture. Forgets what could be redone.
    void added(int board, int userId, int objectId, wire::Bytes stream);
    /// An own object changed; `stream` is its state now (without picture). Nothing is recorded for an object
    /// whose earlier state is unknown (it was there before this session drew) or when nothing changed.
    void changed(int board, int userId, int objectId, wire::Bytes stream);
    /// An own object is about to be deleted; `stream` carries its picture.
    void deleting(int board, int userId, int objectId, wire::Bytes stream);

    /// The step to undo (redo) on a board, taken off its stack; the caller gives it back with done() once
    /// replayed, or drops it when it no longer applies (the object went meanwhile).
    std::optional<Step> takeUndo(int board);
    std::optional<Step> takeRedo(int board);
    /// A step taken with takeUndo (undone true) or takeRedo was replayed: it moves to the other stack, and the
    /// object's known state follows.
    void done(Step step, bool undone);

    bool canUndo(int board) const;
    bool canRedo(int board) const;
    /// A board left the room, or every board did (room entry, reconnect).
    void forgetBoard(int board);
    void clear();

private:
    using Key = std::tuple<int, int, int>; // board, user id, object id
    struct Stacks {
        std::deque<Step> undo;
        std::deque<Step> redo;
    };
    void record(Step step);
    std::optional<Step> take(int board, bool undo);
    void know(const Step& step, bool undone);

    std::map<int, Stacks> m_boards;
    // The last state of every own object, without picture: what a change is undone to.
    std::map<Key, wire::Bytes> m_known;
};

} // namespace whiteboard
