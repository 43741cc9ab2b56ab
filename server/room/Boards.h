#pragma once
// The whiteboards of a room as the server keeps them for late joiners: each board's description, its
// background picture and its objects, stored as the opaque streams the clients sent, keyed by (user id,
// object id) and kept in drawing order. Every change costs O(log n) or less, however large the board. Used on
// the io thread only.

#include "server/room/IndexedSequence.h"
#include "wire/BoardRecords.h"

#include <memory>
#include <unordered_map>

namespace roomd {

/// Board sizes are pixels of the board's design size; anything beyond this is not a board a client can show.
inline constexpr std::int32_t kMaxBoardSide = 16384;

struct TBoardLimits {
    /// Boards a room may hold, board 1 included.
    std::size_t maxBoards = 20;
    /// A board's picture, title and objects together. A board state goes out as one frame, which must fit a
    /// client's outgoing queue.
    std::size_t maxBoardBytes = 4 * 1024 * 1024;
    std::size_t maxObjects = 100000;
    /// All boards of a room together.
    std::size_t maxRoomBytes = 32 * 1024 * 1024;
    std::size_t maxRoomObjects = 200000;
    /// A board list (code 79) carries whole boards other than the active one while it stays below this size;
    /// the rest go deferred and are fetched one by one when shown.
    std::size_t listBudgetBytes = 1024 * 1024;
};

/// What applying a paint object did.
enum class TObjectResult { Applied, TooLarge, Unknown };

class TBoard {
public:
    /// A board as created: the description already carries its index, creator and slide fields.
    explicit TBoard(wire::NewBoardRecord description);

    std::int32_t index() const { return m_description.index; }
    /// The record code 156 announces the board with.
    const wire::NewBoardRecord& description() const { return m_description; }
    void setMarkupVisible(bool visible) { m_description.markupVisible = visible; }

    /// A new or changed object (code 158 types 0 and 1); a changed object the board lacks is created. The
    /// board may grow by at most roomBytes and roomObjects, what the room's quota has left.
    TObjectResult apply(const wire::ObjectRecord& record, std::span<const std::uint8_t> stream,
                        const TBoardLimits& limits, std::size_t roomBytes, std::size_t roomObjects);
    bool holds(std::int32_t userId, std::int32_t objectId) const { return m_byKey.contains(key(userId, objectId)); }
    bool remove(std::int32_t userId, std::int32_t objectId);
    /// Code 161: to the end of the drawing order (the front) for ReorderObjectRecord::kToFront, else to that
    /// position (0 = the back; past the end = the front).
    bool reorder(std::int32_t userId, std::int32_t objectId, std::int32_t moveTo);
    void clearObjects();

    std::size_t objectCount() const { return m_objects.size(); }
    std::size_t contentBytes() const;
    /// The board as code 159 carries it; deferred leaves the picture and the objects out.
    void writeState(wire::ByteWriter& w, bool deferred) const;
    std::size_t stateBytes(bool deferred) const;

private:
    struct TStoredObject {
        wire::ObjectRecord record;
        wire::Bytes stream;
    };
    using TObjects = TIndexedSequence<TStoredObject>;

    static std::uint64_t key(std::int32_t userId, std::int32_t objectId);
    wire::BoardStateHead head(bool deferred) const;

    wire::NewBoardRecord m_description;
    TObjects m_objects;
    std::unordered_map<std::uint64_t, TObjects::Node*> m_byKey;
    std::size_t m_objectBytes = 0;
};

class TBoardSet {
public:
    explicit TBoardSet(const TBoardLimits& limits);

    const TBoardLimits& limits() const { return m_limits; }
    TBoard* find(std::int32_t index);
    /// Every board in creation order.
    const std::vector<std::unique_ptr<TBoard>>& boards() const { return m_boards; }
    std::int32_t activeIndex() const { return m_active; }
    /// Makes an existing board the one everybody looks at; false for an unknown index.
    bool show(std::int32_t index);

    /// Applies a new or changed object within the board's and the room's limits.
    TObjectResult apply(TBoard& board, const wire::ObjectRecord& record, std::span<const std::uint8_t> stream);
    /// Bytes and objects of every board together.
    std::size_t contentBytes() const;
    std::size_t objectCount() const;

    /// A new board from a request (code 156) with the next index and the given creator, made the active one;
    /// null when the room holds as many boards as it may, or its picture does not fit.
    TBoard* create(wire::NewBoardRecord request, std::int32_t creatorId);
    /// The same for the board of a presentation page (code 160), which carries the presentation and the page.
    TBoard* createSlide(wire::NewBoardRecord request, std::int32_t creatorId, std::int32_t presentationId,
                        std::int32_t slideNo);
    /// Code 157. False, with nothing changed, when it names an unknown board, would remove board 1, or would
    /// leave no board to show.
    bool remove(const wire::RemoveBoardsRecord& request);

    /// The reply to code 79: every board in creation order, the active one whole, others whole while the
    /// list stays within the budget and deferred after that.
    wire::Bytes list() const;

private:
    TBoardLimits m_limits;
    std::vector<std::unique_ptr<TBoard>> m_boards;
    std::int32_t m_nextIndex = wire::kDefaultBoardIndex + 1;
    std::int32_t m_active = wire::kDefaultBoardIndex;
};

} // namespace roomd
